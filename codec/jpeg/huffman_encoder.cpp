#include "codec/jpeg/huffman_encoder.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include <emmintrin.h>

#include "codec/jpeg/coded_words.h"
#include "codec/jpeg/data_stream.h"
#include "core/errors.h"

namespace {

constexpr int16_t kLargestDcDifference = 2047;  // category 11
constexpr int16_t kLargestAcMagnitude = 1023;   // size 10

CodecStatus take_window() {
  HuffBitWriter& b = jpeg_bits.writer;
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
  HuffBitWriter& b = jpeg_bits.writer;
  uint8_t* data = nullptr;
  uint16_t length = static_cast<uint16_t>(b.cursor - b.buffer_start);
  const CodecStatus rc = jpeg_sink_write(&data, -1, &length, SINK_COMMIT);
  if (rc != 0) return rc;
  b.buffer_start = b.cursor = data;
  b.buffer_end = data + length;
  return 0;
}

inline CodecStatus advance() {
  HuffBitWriter& b = jpeg_bits.writer;
  ++b.cursor;
  return b.cursor == b.buffer_end ? next_window() : CodecStatus(0);
}

// A completed byte: stuffing, then a fresh current byte. The window is
// checked after every byte that moves the cursor.
inline CodecStatus complete_byte() {
  HuffBitWriter& b = jpeg_bits.writer;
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
  HuffBitWriter& b = jpeg_bits.writer;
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

// The AC coefficients prepared for the unchecked coder: for each, its size
// (the category of the clamped value) and its extra bits (v, or v - 1 for a
// negative v, cut to the size), with bit k of `nonzero` set for every
// non-zero coefficient k > 0.
struct PreparedBlock {
  alignas(32) std::array<uint16_t, 64> size;
  alignas(32) std::array<uint16_t, 64> extra;
  uint64_t nonzero;
};

// Sixteen coefficients at a time in the compiler's vector types: the same
// source gives the AVX2 and the SSE2 forms.
using I16x16 = int16_t __attribute__((vector_size(32)));
using U16x16 = uint16_t __attribute__((vector_size(32)));
using I32x16 = int32_t __attribute__((vector_size(64)));
using F32x16 = float __attribute__((vector_size(64)));

// Sizes and extra bits of the 64 coefficients. A size is the exponent of the
// magnitude's float value (0.0 has exponent 0); the extra bits are cut by
// the mask of every bit below the magnitude's highest.
__attribute__((always_inline)) inline void sizes_and_extras(const JpegBlock& block, PreparedBlock& p) {
  for (int i = 0; i < 4; ++i) {
    I16x16 v;
    std::memcpy(&v, &block[16 * i], sizeof v);
    v = v > kLargestAcMagnitude ? kLargestAcMagnitude : v;
    v = v < -kLargestAcMagnitude ? -kLargestAcMagnitude : v;
    const I16x16 sign = v >> 15;
    const I16x16 magnitude = (v ^ sign) - sign;
    auto below = (U16x16)magnitude;  // vector casts keep the bits
    below |= below >> 1;
    below |= below >> 2;
    below |= below >> 4;
    below |= below >> 8;
    const U16x16 extra = (U16x16)(v + sign) & below;
    const F32x16 f = __builtin_convertvector(__builtin_convertvector(magnitude, I32x16), F32x16);
    I32x16 exponent = ((I32x16)f >> 23) - 126;
    exponent = exponent < 0 ? 0 : exponent;
    const U16x16 size = __builtin_convertvector(exponent, U16x16);
    std::memcpy(&p.extra[16 * i], &extra, sizeof extra);
    std::memcpy(&p.size[16 * i], &size, sizeof size);
  }
}

__attribute__((target("avx2"))) void sizes_and_extras_avx2(const JpegBlock& block, PreparedBlock& p) {
  sizes_and_extras(block, p);
}
void sizes_and_extras_sse2(const JpegBlock& block, PreparedBlock& p) { sizes_and_extras(block, p); }

bool use_avx2 = __builtin_cpu_supports("avx2");

inline void prepare(const JpegBlock& block, PreparedBlock& p) {
  if (use_avx2) sizes_and_extras_avx2(block, p);
  else sizes_and_extras_sse2(block, p);
  const __m128i zero = _mm_setzero_si128();
  uint64_t mask = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&block[16 * i]));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&block[16 * i + 8]));
    const __m128i zeros = _mm_packs_epi16(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero));
    mask |= uint64_t{static_cast<uint16_t>(~_mm_movemask_epi8(zeros))} << (16 * i);
  }
  p.nonzero = mask & ~uint64_t{1};
}

// The unchecked coder collects bits at the top of a 64-bit word and stores
// the whole word after every second code, moving on by its complete bytes, so
// that no test but the rare 0xFF decides anything; the partial byte is in
// place after every store. Its output and final state are those of the
// byte-wise emitter. There is room for the stores (HUFF_MAX_BLOCK_BYTES).
class FastBits {
 public:
  FastBits(uint8_t* cursor, uint16_t bits_left, bool stuff)
      : cursor_(cursor), used_(8u - bits_left), acc_(uint64_t{*cursor} << 56), stuff_(stuff) {}

  // v holds no bits above its n; at most two codes (27 bits each) between stores.
  void put(uint64_t v, uint32_t n) {
    used_ += n;
    acc_ |= v << (64 - used_);
  }

  void store() {
    const uint32_t whole = used_ / 8;
    store_bytes(whole);
    acc_ <<= 8 * whole;
    used_ %= 8;
  }

  // Eight more bytes of bits, stored at once.
  void put_word(uint64_t w) {
    acc_ |= w >> used_;
    store_bytes(8);
    acc_ = used_ == 0 ? 0 : w << (64 - used_);
    *cursor_ = static_cast<uint8_t>(acc_ >> 56);
  }

  // After a store.
  uint8_t* cursor() const { return cursor_; }
  uint16_t bits_left() const { return static_cast<uint16_t>(8 - used_); }

 private:
  void store_bytes(uint32_t whole) {
    if (stuff_ && coded_word_has_ff(acc_ & kCodedWordLeadingBytes[whole])) {
      for (uint32_t i = 0; i < whole; ++i) {
        const auto byte = static_cast<uint8_t>(acc_ >> (56 - 8 * i));
        *cursor_++ = byte;
        if (byte == 0xFF) *cursor_++ = 0;
      }
      if (whole < 8) *cursor_ = static_cast<uint8_t>(acc_ >> (56 - 8 * whole));
    } else {
      coded_word_store(cursor_, acc_);
      cursor_ += whole;
    }
  }

  uint8_t* cursor_;
  uint32_t used_;  // bits in acc_ not yet stored as whole bytes
  uint64_t acc_;
  bool stuff_;
};

void encode_block_fast(FastBits& out, const JpegBlock& block, int16_t* dc_pred, const HuffEncodeDc& dc,
                       const HuffEncodeAc& ac) {
  PreparedBlock p;
  prepare(block, p);
  const int16_t diff = clamp(static_cast<int16_t>(block[0] - *dc_pred), kLargestDcDifference);
  *dc_pred = static_cast<int16_t>(*dc_pred + diff);
  const uint32_t s = category(static_cast<uint16_t>(std::abs(diff)));
  const uint32_t dc_bits = static_cast<uint32_t>(diff < 0 ? diff - 1 : diff) & bit_masks[s];
  out.put((uint64_t{dc.code[s]} << s) | dc_bits, dc.length[s] + s);
  out.store();
  // Walk the non-zero coefficients only, two codes a store; the zeros
  // between them are the runs.
  int last = 0;
  const auto code = [&](uint64_t& nonzero) {
    const int k = std::countr_zero(nonzero);
    nonzero &= nonzero - 1;
    int run = k - last - 1;
    last = k;
    if (run > 15) {
      out.store();
      for (; run > 15; run -= 16) {
        out.put(ac.code[0xF0], ac.length[0xF0]);
        out.store();
      }
    }
    const uint32_t size = p.size[k];
    const uint32_t symbol = static_cast<uint32_t>(run) * 16 + size;
    out.put((uint64_t{ac.code[symbol]} << size) | p.extra[k], ac.length[symbol] + size);
  };
  for (uint64_t nonzero = p.nonzero; nonzero != 0;) {
    code(nonzero);
    if (nonzero != 0) code(nonzero);
    out.store();
  }
  if (last != 63) {
    out.put(ac.code[0x00], ac.length[0x00]);
    out.store();
  }
}

}  // namespace

CodecStatus huff_bitwriter_init() {
  HuffBitWriter& b = jpeg_bits.writer;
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

void huff_encode_block_fast(const JpegBlock& block, int16_t* dc_pred, const HuffEncodeDc& dc, const HuffEncodeAc& ac) {
  HuffBitWriter& b = jpeg_bits.writer;
  FastBits out(b.cursor, b.bits_left, b.stuff_ff != 0);
  encode_block_fast(out, block, dc_pred, dc, ac);
  b.cursor = out.cursor();
  b.bits_left = out.bits_left();
}

void huff_encode_block_apart(HuffBitString& bits, const JpegBlock& block, int16_t* dc_pred, const HuffEncodeDc& dc,
                             const HuffEncodeAc& ac) {
  FastBits out(bits.cursor, bits.bits_left, false);
  encode_block_fast(out, block, dc_pred, dc, ac);
  bits.cursor = out.cursor();
  bits.bits_left = out.bits_left();
}

CodecStatus huff_append_bits(const uint8_t* data, uint32_t bit_count) {
  HuffBitWriter& b = jpeg_bits.writer;
  uint32_t whole = bit_count / 8;
  while (whole > 0) {
    // Eight bytes at a time while the window holds them even stuffed, and
    // the stores' reach.
    const auto room = static_cast<uint32_t>(b.buffer_end - b.cursor);
    const uint32_t words = std::min(whole / 8, room > 2 * 9 ? (room - 2 * 9) / 16 : 0);
    if (words > 0) {
      FastBits out(b.cursor, b.bits_left, b.stuff_ff != 0);
      for (uint32_t i = 0; i < words; ++i, data += 8) out.put_word(coded_word_load(data));
      b.cursor = out.cursor();
      b.bits_left = out.bits_left();
      whole -= 8 * words;
      continue;
    }
    const CodecStatus rc = emit(*data++, 8);
    if (rc != 0) return rc;
    --whole;
  }
  const uint32_t rest = bit_count % 8;
  return rest == 0 ? CodecStatus(0) : emit(*data >> (8 - rest), rest);
}

bool huff_set_vector_coding(bool on) {
  const bool was = use_avx2;
  use_avx2 = on && __builtin_cpu_supports("avx2");
  return was;
}

bool huff_block_fits() { return jpeg_bits.writer.buffer_end - jpeg_bits.writer.cursor > HUFF_MAX_BLOCK_BYTES; }

CodecStatus huff_write_marker(uint16_t code) {
  HuffBitWriter& b = jpeg_bits.writer;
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
  jpeg_scan.next_rst = static_cast<uint16_t>((jpeg_scan.next_rst + 1) % 8);
  jpeg_reset_dc_predictors();
  return 0;
}

CodecStatus huff_bitwriter_flush() {
  HuffBitWriter& b = jpeg_bits.writer;
  uint16_t length = static_cast<uint16_t>(b.cursor - b.buffer_start + (b.bits_left != 8 ? 1 : 0));
  uint8_t* data = nullptr;
  return jpeg_sink_write(&data, -1, &length, SINK_COMMIT);
}
