/*
 * Huffman-codes blocks of 64 coefficients into a JPEG bit stream, high bit first, in output
 * windows lent by jpeg_sink_write. The checked and the fast block encoder share one template,
 * which codes the DC difference and then the AC runs through emit; emit fills the current byte and
 * moves on through complete_byte and advance. The write position is kept in jpeg_bits, the restart
 * state in jpeg_scan. huff_bitwriter_init must come before the first block or marker,
 * huff_bitwriter_flush after the last.
 */
#include "codec/huffman_encoder.h"

#include <cstdlib>

#include "codec/data_stream.h"
#include "core/errors.h"

JpegBitIo jpeg_bits;

const std::array<uint16_t, 17> bit_masks = {0x0,   0x1,   0x3,   0x7,   0xF,    0x1F,   0x3F,   0x7F,  0xFF,
                                            0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF, 0x3FFF, 0x7FFF, 0xFFFF};

namespace {

constexpr int16_t kLargestDcDifference = 2047;  // category 11
constexpr int16_t kLargestAcMagnitude = 1023;   // size 10

int16_t take_window() {
  JpegBitIo& b = jpeg_bits;
  uint8_t* data = nullptr;
  uint16_t length = 0;
  // A length of 0 hands nothing over; the sink answers with a window and its size.
  const int16_t rc = jpeg_sink_write(&data, -1, &length, SINK_COMMIT);
  if (rc != 0) return rc;
  b.buffer_start = b.cursor = data;
  b.buffer_end = data + length;
  return 0;
}

// Hands the full window to the sink and takes the next one.
int16_t next_window() {
  JpegBitIo& b = jpeg_bits;
  uint8_t* data = nullptr;
  uint16_t length = static_cast<uint16_t>(b.cursor - b.buffer_start);
  const int16_t rc = jpeg_sink_write(&data, -1, &length, SINK_COMMIT);
  if (rc != 0) return rc;
  b.buffer_start = b.cursor = data;
  b.buffer_end = data + length;
  return 0;
}

template <bool Checked>
inline int16_t advance() {
  JpegBitIo& b = jpeg_bits;
  ++b.cursor;
  if constexpr (Checked) {
    if (b.cursor == b.buffer_end) return next_window();
  }
  return 0;
}

// A completed byte: stuffing, then a fresh current byte.
template <bool Checked>
inline int16_t complete_byte() {
  JpegBitIo& b = jpeg_bits;
  // Read before advance, which may swap the window; the stuffed zero can be the first byte of the
  // next one.
  const bool stuff = b.stuff_ff != 0 && *b.cursor == 0xFF;
  int16_t rc = advance<Checked>();
  if (rc != 0) return rc;
  if (stuff) {
    *b.cursor = 0;
    rc = advance<Checked>();
    if (rc != 0) return rc;
  }
  b.bits_left = 8;
  *b.cursor = 0;
  return 0;
}

// Between calls bits_left is 1 to 8 and the unused low bits of the current byte are 0, so an OR is
// enough. With 3 bits left and the five bits 10110, this byte takes 101 and the next one starts
// with 10.
template <bool Checked>
inline int16_t emit(uint32_t v, uint32_t n) {
  JpegBitIo& b = jpeg_bits;
  v &= bit_masks[n];
  while (n > 0) {
    if (b.bits_left > n) {
      b.bits_left = static_cast<uint16_t>(b.bits_left - n);
      *b.cursor = static_cast<uint8_t>(*b.cursor | (v << b.bits_left));
      return 0;
    }
    n -= b.bits_left;
    *b.cursor = static_cast<uint8_t>(*b.cursor | (v >> n));
    v &= bit_masks[n];
    const int16_t rc = complete_byte<Checked>();
    if (rc != 0) return rc;
  }
  return 0;
}

inline uint16_t category(uint16_t magnitude) {
  uint16_t s = 0;
  while (magnitude != 0) {
    ++s;
    magnitude >>= 1;
  }
  return s;
}

inline int16_t clamp(int32_t v, int16_t limit) {
  return static_cast<int16_t>(v > limit ? limit : v < -limit ? -limit : v);
}

template <bool Checked>
int16_t encode_block(const JpegBlock& block, int16_t* dc_pred, const HuffEncodeDc& dc, const HuffEncodeAc& ac) {
  // The predictor moves by the clamped difference, the one the decoder will add, so a clamp does
  // not make the two drift apart.
  const int16_t diff = clamp(static_cast<int16_t>(block[0] - *dc_pred), kLargestDcDifference);
  *dc_pred = static_cast<int16_t>(*dc_pred + diff);
  uint16_t s = category(static_cast<uint16_t>(std::abs(diff)));
  int16_t rc = emit<Checked>(dc.code[s], dc.length[s]);
  // A negative value goes out as the low s bits of itself minus 1: -3 has size 2, and -4 ends in
  // 00.
  if (rc == 0 && s > 0) rc = emit<Checked>(static_cast<uint32_t>(diff < 0 ? diff - 1 : diff), s);
  int run = 0;
  for (int k = 1; k < 64 && rc == 0; ++k) {
    if (block[k] == 0) {
      ++run;
      continue;
    }
    const int16_t v = clamp(block[k], kLargestAcMagnitude);
    // A symbol holds a run of 15 at most, so each 0xF0 stands for 16 zeros. A run of 35 before the
    // value 5 gives two of them, then symbol 3 * 16 + 3 = 0x33.
    for (; run > 15 && rc == 0; run -= 16) rc = emit<Checked>(ac.code[0xF0], ac.length[0xF0]);
    if (rc != 0) break;
    s = category(static_cast<uint16_t>(std::abs(v)));
    const int symbol = run * 16 + s;
    rc = emit<Checked>(ac.code[symbol], ac.length[symbol]);
    if (rc == 0) rc = emit<Checked>(static_cast<uint32_t>(v < 0 ? v - 1 : v), s);
    run = 0;
  }
  // End-of-block is needed only after trailing zeros; a nonzero coefficient 63 ends the block by
  // itself.
  if (rc == 0 && block[63] == 0) rc = emit<Checked>(ac.code[0x00], ac.length[0x00]);
  return rc;
}

}  // namespace

int16_t huff_bitwriter_init() {
  JpegBitIo& b = jpeg_bits;
  const int16_t rc = take_window();
  if (rc != 0) return rc;
  *b.cursor = 0;
  b.bits_left = 8;
  jpeg_scan.restart_countdown = jpeg_scan_params.restart_interval;
  jpeg_scan.next_rst = 0;
  return 0;
}

int16_t huff_encode_block_checked(const JpegBlock& block, int16_t* dc_pred, const HuffEncodeDc& dc,
                                  const HuffEncodeAc& ac) {
  return encode_block<true>(block, dc_pred, dc, ac);
}

// Nothing here tests the window's end, so huff_block_fits must have been true just before the
// call; otherwise the checked form is the one to use.
void huff_encode_block_fast(const JpegBlock& block, int16_t* dc_pred, const HuffEncodeDc& dc,
                            const HuffEncodeAc& ac) {
  encode_block<false>(block, dc_pred, dc, ac);
}

bool huff_block_fits() { return jpeg_bits.buffer_end - jpeg_bits.cursor > HUFF_MAX_BLOCK_BYTES; }

int16_t huff_write_marker(uint16_t code) {
  JpegBitIo& b = jpeg_bits;
  int16_t rc = 0;
  // The 1 bits that fill the byte may complete an 0xFF, so they go out before stuffing is switched
  // off; the marker's own 0xFF must not be followed by a zero.
  if (b.bits_left < 8) rc = emit<true>(0xFF, b.bits_left);
  if (rc != 0) return rc;
  const uint16_t stuff = b.stuff_ff;
  b.stuff_ff = 0;
  rc = emit<true>(0xFF, 8);
  if (rc == 0) rc = emit<true>(code & 0xFF, 8);
  b.stuff_ff = stuff;
  return rc;
}

// Call once after each MCU. The codes cycle through 0xD0 to 0xD7, and the DC predictors are reset
// because a decoder resets its own at each marker.
int16_t huff_restart_after_mcu(bool last_mcu_of_scan) {
  if (jpeg_scan_params.restart_interval == 0) return 0;
  if (--jpeg_scan.restart_countdown != 0) return 0;
  jpeg_scan.restart_countdown = jpeg_scan_params.restart_interval;
  if (last_mcu_of_scan) return 0;
  const int16_t rc = huff_write_marker(static_cast<uint16_t>(0xD0 + jpeg_scan.next_rst));
  if (rc != 0) return rc;
  jpeg_scan.next_rst = (jpeg_scan.next_rst + 1) % 8;
  jpeg_reset_dc_predictors();
  return 0;
}

int16_t huff_bitwriter_flush() {
  JpegBitIo& b = jpeg_bits;
  // A begun byte counts as a whole one. The window the sink gives back is dropped, so
  // huff_bitwriter_init must run before more is written.
  uint16_t length = static_cast<uint16_t>(b.cursor - b.buffer_start + (b.bits_left != 8 ? 1 : 0));
  uint8_t* data = nullptr;
  return jpeg_sink_write(&data, -1, &length, SINK_COMMIT);
}

void huffman_encoder_reset() { jpeg_bits = JpegBitIo{}; }
