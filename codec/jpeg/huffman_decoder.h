// Huffman decoder and bit reader: the entropy-coded bytes of a baseline scan
// back to quantised blocks, through a 32-bit window refilled in place from the
// compressed-data source. 0xFF 0x00 is one 0xFF data byte; any other 0xFF xx
// is a marker, after which only zero bits follow.
#pragma once
#include <cstdint>

#include "codec/jpeg/codec_params.h"
#include "codec/jpeg/coding_tables.h"
#include "codec/jpeg/jpeg_bit_io.h"
#include "core/errors.h"

// The bit reader's state for the scan being decompressed (jpeg_bits.reader).
// A cache line of its own: a worker thread decoding ahead changes it while
// the caller reads the data around it.
struct alignas(64) HuffBitReader {
  uint32_t window;        // the next 32 bits of the data, first bit in bit 31
  uint16_t bits_left;     // bits of the byte at the cursor not yet taken into the window, 8 when none is taken
  uint8_t* cursor;        // the next input byte
  uint8_t* buffer_start;  // the source's current chunk
  uint8_t* buffer_end;
  uint16_t marker_hit;   // 1 once a marker is met: only 0-bits follow
  uint16_t ff_pending;   // 1 while the byte being read is a 0xFF whose stuffed 0x00 is already passed
  uint16_t end_of_data;  // 1 when the chunk is the data's last: its end supplies 0-bits
  uint16_t zero_bits;    // bits shifted into the window after the data stopped (at most 64)
};

// Largest input of one block, every byte stuffed, plus the window's lookahead.
constexpr uint16_t HUFF_MAX_CODED_BLOCK_BYTES = 2 * ((16 + 11 + 63 * (16 + 10) + 7) / 8 + 1) + 8;

CodecStatus huff_bitreader_refill();
CodecStatus huff_bitreader_restart();
CodecStatus huff_skip_bits_checked(uint16_t n);
// No program calls it; it is part of the library.
void huff_skip_bits_fast(uint16_t n);
CodecStatus huff_read_stream_byte(uint16_t* out);
// A block as a list: a head whose index is the count, then the coefficients
// other than 0 (and the DC, always) by zig-zag index in increasing order.
struct SparseCoefficient {
  uint16_t index;
  int16_t value;
};
// The most a block's list takes.
constexpr uint32_t HUFF_SPARSE_BLOCK_ENTRIES = 65;
// Unpacks the list at `in` into the block and moves past it.
void sparse_to_block(const SparseCoefficient*& in, JpegBlock& block);
// Lists are written with non-temporal stores: after this, other threads see them.
void huff_lists_written();

// Each decoder writes the block whole, or as a list at `out` that it moves past.
CodecStatus huff_decode_block_checked(JpegBlock& block, int16_t* dc_pred, const HuffDecodeTable* dc,
                                      const HuffDecodeTable* ac);
CodecStatus huff_decode_block_checked(SparseCoefficient*& out, int16_t* dc_pred, const HuffDecodeTable* dc,
                                      const HuffDecodeTable* ac);
// Only without restart intervals and while huff_block_in_buffer(): no marker met and a
// whole coded block's bytes ahead.
CodecStatus huff_decode_block_fast(JpegBlock& block, int16_t* dc_pred, const HuffDecodeTable* dc,
                                   const HuffDecodeTable* ac);
CodecStatus huff_decode_block_fast(SparseCoefficient*& out, int16_t* dc_pred, const HuffDecodeTable* dc,
                                   const HuffDecodeTable* ac);
bool huff_block_in_buffer();

// Where a block of a run of blocks decoded together belongs.
struct HuffBlockCoding {
  int16_t* dc_pred;
  const HuffDecodeTable* dc;
  const HuffDecodeTable* ac;
};
// Without restart intervals: decodes blocks 0, 1, ... in order, as
// huff_decode_block_fast would decode each while huff_block_in_buffer()
// holds, and returns how many; the rest need the block-by-block choice.
uint32_t huff_decode_blocks_fast(JpegBlock* blocks, const HuffBlockCoding* coding, uint32_t count);
uint32_t huff_decode_blocks_fast(SparseCoefficient*& out, const HuffBlockCoding* coding, uint32_t count);

// Scan start: first chunk, window filled, predictors and restart count reset.
CodecStatus huff_bitreader_start_scan();
// Before each MCU: when a restart interval has run out, the reader must stand
// at RSTn with the expected n; it steps over it and resynchronises.
// A wrong RST number is ERR_BAD_FORMAT; data that ended early is no failure.
CodecStatus huff_restart_before_mcu();
