// Huffman encoder and bit writer: quantised blocks to the entropy-coded bytes
// of a baseline scan, with 0xFF stuffing and restart markers, written in place
// into the sink's window.
#pragma once
#include <array>
#include <cstdint>

#include "codec/jpeg/codec_params.h"
#include "codec/jpeg/coding_tables.h"
#include "codec/jpeg/jpeg_bit_io.h"
#include "core/errors.h"

// The bit writer's state for the scan being compressed (jpeg_bits.writer).
// A cache line of its own, so that no other thread's writes near it slow the coder.
struct alignas(64) HuffBitWriter {
  uint8_t* cursor;        // the current byte; its bits not yet placed are 0
  uint8_t* buffer_start;  // the sink's current window
  uint8_t* buffer_end;
  uint16_t bits_left;  // free bits of the current byte, 8 when none is placed
  uint16_t stuff_ff;   // 1: a 0x00 follows every completed 0xFF byte
};

// Largest output of one block: all codes at their longest, every byte stuffed,
// plus the current partial byte and the reach of the fast coder's eight-byte stores.
constexpr uint16_t HUFF_MAX_BLOCK_BYTES = 2 * ((7 + 16 + 12 + 63 * (16 + 10) + 7) / 8) + 1 + 8;

// Starts the writer for a scan: takes a window from the sink and restarts the
// restart-marker count.
CodecStatus huff_bitwriter_init();
CodecStatus huff_encode_block_checked(const JpegBlock& block, int16_t* dc_pred, const HuffEncodeDc& dc,
                                      const HuffEncodeAc& ac);
// Only while huff_block_fits(): no window checks.
void huff_encode_block_fast(const JpegBlock& block, int16_t* dc_pred, const HuffEncodeDc& dc, const HuffEncodeAc& ac);
// Chooses the AVX2 or the SSE2 form of the fast coder's preparation of a
// block (the same source; AVX2 when the processor has it); returns the previous choice.
bool huff_set_vector_coding(bool on);
bool huff_block_fits();
// Bits coded apart from the scan, by a worker thread: whole bytes without
// stuffing, then a current byte with bits_left free bits (its free bits 0).
struct HuffBitString {
  uint8_t* cursor;
  uint16_t bits_left;
};
// As huff_encode_block_fast, into the string; room for HUFF_MAX_BLOCK_BYTES after its cursor.
void huff_encode_block_apart(HuffBitString& bits, const JpegBlock& block, int16_t* dc_pred, const HuffEncodeDc& dc,
                             const HuffEncodeAc& ac);
// Appends bit_count bits of data, first bit highest, to the scan: what
// coding the same blocks in the scan would have written.
CodecStatus huff_append_bits(const uint8_t* data, uint32_t bit_count);
CodecStatus huff_write_marker(uint16_t code);
// After each MCU: counts the restart interval down and writes RSTn when it
// runs out, except after the scan's last MCU.
CodecStatus huff_restart_after_mcu(bool last_mcu_of_scan);
CodecStatus huff_bitwriter_flush();
