#include "codec/jpeg/huffman_encoder.h"

#include <bit>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "codec/jpeg/data_stream.h"
#include "core/errors.h"

JpegBitIo jpeg_bits;

const std::array<uint16_t, 17> bit_masks = {0x0,   0x1,   0x3,   0x7,   0xF,    0x1F,   0x3F,   0x7F,  0xFF,
                                            0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF, 0x3FFF, 0x7FFF, 0xFFFF};

namespace {

constexpr int16_t kLargestDcDifference = 2047;  // category 11
constexpr int16_t kLargestAcMagnitude = 1023;   // size 10

CodecStatus take_window() {
  JpegBitIo& b = jpeg_bits;
  uint8_t* data = nullptr;
  uint16_t length = 0;
  const CodecStatus rc = jpeg_sink_write(&data, -1, &length, SINK_COMMIT);
  if (rc != 0) return rc;
  b.buffer_start = b.cursor = data;
  b.buffer_end = data + length;
  return 0;
}

// Hands the full window to the sink and takes the next one.
CodecStatus next_window() {
  JpegBitIo& b = jpeg_bits;
  uint8_t* data = nullptr;
  uint16_t length = static_cast<uint16_t>(b.cursor - b.buffer_start);
  const CodecStatus rc = jpeg_sink_write(&data, -1, &length, SINK_COMMIT);
  if (rc != 0) return rc;
  b.buffer_start = b.cursor = data;
  b.buffer_end = data + length;
  return 0;
}

inline CodecStatus advance() {
  JpegBitIo& b = jpeg_bits;
  ++b.cursor;
  return b.cursor == b.buffer_end ? next_window() : CodecStatus(0);
}

// A completed byte: stuffing, then a fresh current byte. The window is
// checked after every byte that moves the cursor.
inline CodecStatus complete_byte() {
  JpegBitIo& b = jpeg_bits;
  const bool stuff = b.stuff_ff != 0 && *b.cursor == 0xFF;
  CodecStatus rc = advance();
  if (rc != 0) return rc;
  if (stuff) {
    *b.cursor = 0;
    rc = advance();
    if (rc != 0) return rc;
  }
  b.bits_left = 8;
  *b.cursor = 0;
  return 0;
}

inline CodecStatus emit(uint32_t v, uint32_t n) {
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
    const CodecStatus rc = complete_byte();
    if (rc != 0) return rc;
  }
  return 0;
}

inline uint16_t category(uint16_t magnitude) { return static_cast<uint16_t>(std::bit_width(magnitude)); }

inline int16_t clamp(int32_t v, int16_t limit) {
  return static_cast<int16_t>(v > limit ? limit : v < -limit ? -limit : v);
}

CodecStatus encode_block_checked(const JpegBlock& block, int16_t* dc_pred, const HuffEncodeDc& dc,
                                 const HuffEncodeAc& ac) {
  const int16_t diff = clamp(static_cast<int16_t>(block[0] - *dc_pred), kLargestDcDifference);
  *dc_pred = static_cast<int16_t>(*dc_pred + diff);
  uint16_t s = category(static_cast<uint16_t>(std::abs(diff)));
  CodecStatus rc = emit(dc.code[s], dc.length[s]);
  if (rc == 0 && s > 0) rc = emit(static_cast<uint32_t>(diff < 0 ? diff - 1 : diff), s);
  int run = 0;
  for (int k = 1; k < 64 && rc == 0; ++k) {
    if (block[k] == 0) {
      ++run;
      continue;
    }
    const int16_t v = clamp(block[k], kLargestAcMagnitude);
    for (; run > 15 && rc == 0; run -= 16) rc = emit(ac.code[0xF0], ac.length[0xF0]);
    if (rc != 0) break;
    s = category(static_cast<uint16_t>(std::abs(v)));
    const int symbol = run * 16 + s;
    rc = emit(ac.code[symbol], ac.length[symbol]);
    if (rc == 0) rc = emit(static_cast<uint32_t>(v < 0 ? v - 1 : v), s);
    run = 0;
  }
  if (rc == 0 && block[63] == 0) rc = emit(ac.code[0x00], ac.length[0x00]);
  return rc;
}

// Bit k set for every non-zero coefficient k.
inline uint64_t nonzero_mask(const JpegBlock& block) {
#if defined(__SSE2__)
  uint64_t mask = 0;
  const __m128i zero = _mm_setzero_si128();
  for (int i = 0; i < 4; ++i) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&block[16 * i]));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&block[16 * i + 8]));
    const __m128i zeros = _mm_packs_epi16(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero));
    mask |= uint64_t{static_cast<uint16_t>(~_mm_movemask_epi8(zeros))} << (16 * i);
  }
  return mask;
#else
  uint64_t mask = 0;
  for (int k = 0; k < 64; ++k) mask |= uint64_t{block[k] != 0} << k;
  return mask;
#endif
}

// The unchecked coder collects bits in a 64-bit word and stores whole bytes;
// its output and final state are those of the byte-wise emitter.
class FastBits {
 public:
  FastBits() : cursor_(jpeg_bits.cursor), count_(8 - jpeg_bits.bits_left), bits_(*cursor_ >> jpeg_bits.bits_left) {}

  // v holds no bits above its n.
  void put(uint32_t v, uint32_t n) {
    bits_ = (bits_ << n) | v;
    count_ += n;
    if (count_ >= 32) {
      count_ -= 32;
      const auto word = static_cast<uint32_t>(bits_ >> count_);
      for (int shift = 24; shift >= 0; shift -= 8) store(static_cast<uint8_t>(word >> shift));
    }
  }
  // Codes of at most 16 bits with at most 11 extra bits go in one step.
  void put(uint32_t code, uint32_t length, uint32_t extra, uint32_t size) {
    put((code << size) | (extra & bit_masks[size]), length + size);
  }

  ~FastBits() {
    while (count_ >= 8) {
      count_ -= 8;
      store(static_cast<uint8_t>(bits_ >> count_));
    }
    jpeg_bits.bits_left = static_cast<uint16_t>(8 - count_);
    *cursor_ = static_cast<uint8_t>((bits_ << (8 - count_)) & 0xFF);
    jpeg_bits.cursor = cursor_;
  }

 private:
  void store(uint8_t byte) {
    *cursor_++ = byte;
    if (byte == 0xFF && jpeg_bits.stuff_ff != 0) *cursor_++ = 0;
  }
  uint8_t* cursor_;
  uint32_t count_;
  uint64_t bits_;
};

}  // namespace

CodecStatus huff_bitwriter_init() {
  JpegBitIo& b = jpeg_bits;
  const CodecStatus rc = take_window();
  if (rc != 0) return rc;
  *b.cursor = 0;
  b.bits_left = 8;
  jpeg_scan.restart_countdown = jpeg_scan_params.restart_interval;
  jpeg_scan.next_rst = 0;
  return 0;
}

CodecStatus huff_encode_block_checked(const JpegBlock& block, int16_t* dc_pred, const HuffEncodeDc& dc,
                                      const HuffEncodeAc& ac) {
  return encode_block_checked(block, dc_pred, dc, ac);
}

void huff_encode_block_fast(const JpegBlock& block, int16_t* dc_pred, const HuffEncodeDc& dc,
                            const HuffEncodeAc& ac) {
  FastBits out;
  const int16_t diff = clamp(static_cast<int16_t>(block[0] - *dc_pred), kLargestDcDifference);
  *dc_pred = static_cast<int16_t>(*dc_pred + diff);
  uint16_t s = category(static_cast<uint16_t>(std::abs(diff)));
  out.put(dc.code[s], dc.length[s], static_cast<uint32_t>(diff < 0 ? diff - 1 : diff), s);
  // Walk the non-zero coefficients only; the zeros between them are the runs.
  int last = 0;
  for (uint64_t nonzero = nonzero_mask(block) & ~uint64_t{1}; nonzero != 0; nonzero &= nonzero - 1) {
    const int k = std::countr_zero(nonzero);
    int run = k - last - 1;
    for (; run > 15; run -= 16) out.put(ac.code[0xF0], ac.length[0xF0]);
    const int16_t v = clamp(block[k], kLargestAcMagnitude);
    s = category(static_cast<uint16_t>(std::abs(v)));
    const int symbol = run * 16 + s;
    out.put(ac.code[symbol], ac.length[symbol], static_cast<uint32_t>(v < 0 ? v - 1 : v), s);
    last = k;
  }
  if (last != 63) out.put(ac.code[0x00], ac.length[0x00]);
}

bool huff_block_fits() { return jpeg_bits.buffer_end - jpeg_bits.cursor > HUFF_MAX_BLOCK_BYTES; }

CodecStatus huff_write_marker(uint16_t code) {
  JpegBitIo& b = jpeg_bits;
  CodecStatus rc = 0;
  if (b.bits_left < 8) rc = emit(0xFF, b.bits_left);
  if (rc != 0) return rc;
  const uint16_t stuff = b.stuff_ff;
  b.stuff_ff = 0;
  rc = emit(0xFF, 8);
  if (rc == 0) rc = emit(code & 0xFF, 8);
  b.stuff_ff = stuff;
  return rc;
}

CodecStatus huff_restart_after_mcu(bool last_mcu_of_scan) {
  if (jpeg_scan_params.restart_interval == 0) return 0;
  if (--jpeg_scan.restart_countdown != 0) return 0;
  jpeg_scan.restart_countdown = jpeg_scan_params.restart_interval;
  if (last_mcu_of_scan) return 0;
  const CodecStatus rc = huff_write_marker(static_cast<uint16_t>(0xD0 + jpeg_scan.next_rst));
  if (rc != 0) return rc;
  jpeg_scan.next_rst = (jpeg_scan.next_rst + 1) % 8;
  jpeg_reset_dc_predictors();
  return 0;
}

CodecStatus huff_bitwriter_flush() {
  JpegBitIo& b = jpeg_bits;
  uint16_t length = static_cast<uint16_t>(b.cursor - b.buffer_start + (b.bits_left != 8 ? 1 : 0));
  uint8_t* data = nullptr;
  return jpeg_sink_write(&data, -1, &length, SINK_COMMIT);
}

void huffman_encoder_reset() { jpeg_bits = JpegBitIo{}; }
