// Huffman encoder and bit writer: quantised blocks to the entropy-coded bytes
// of a baseline scan, with 0xFF stuffing and restart markers, written in place
// into the sink's window.
#pragma once
#include <array>
#include <cstdint>

#include "codec/jpeg/codec_params.h"
#include "codec/jpeg/coding_tables.h"
#include "core/errors.h"

// The one bit-level state of the entropy coder: a writer while compressing,
// a reader while decompressing.
struct JpegBitIo {
  uint32_t window;     // reader: next 32 bits, first bit in bit 31
  uint16_t bits_left;  // writer: free bits of the current byte; reader: bits of the byte at the cursor not yet taken
  uint8_t* cursor;
  uint8_t* buffer_start;
  uint8_t* buffer_end;
  uint16_t stuff_ff;
  uint16_t marker_hit;
  uint16_t ff_pending;
  uint16_t end_of_data;
  uint16_t zero_bits;  // reader: bits shifted into the window after the data stopped (at most 64)
};

extern JpegBitIo jpeg_bits;
extern const std::array<uint16_t, 17> bit_masks;

// Largest output of one block: all codes at their longest, every byte stuffed,
// plus the current partial byte.
constexpr uint16_t HUFF_MAX_BLOCK_BYTES = 2 * ((7 + 16 + 12 + 63 * (16 + 10) + 7) / 8) + 1;

// Starts the writer for a scan: takes a window from the sink and restarts the
// restart-marker count.
CodecStatus huff_bitwriter_init();
CodecStatus huff_encode_block_checked(const JpegBlock& block, int16_t* dc_pred, const HuffEncodeDc& dc,
                                      const HuffEncodeAc& ac);
// Only while huff_block_fits(): no window checks.
void huff_encode_block_fast(const JpegBlock& block, int16_t* dc_pred, const HuffEncodeDc& dc, const HuffEncodeAc& ac);
bool huff_block_fits();
CodecStatus huff_write_marker(uint16_t code);
// After each MCU: counts the restart interval down and writes RSTn when it
// runs out, except after the scan's last MCU.
CodecStatus huff_restart_after_mcu(bool last_mcu_of_scan);
CodecStatus huff_bitwriter_flush();

void huffman_encoder_reset();  // tests: bit state back to zero
