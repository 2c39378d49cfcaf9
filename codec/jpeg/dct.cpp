#include "codec/jpeg/dct.h"

#include <immintrin.h>

#include <array>
#include <utility>

namespace {

constexpr int32_t C4 = 0x5A82;  // cos(pi/4), Q15
constexpr int32_t C6 = 0x30FC;  // cos(3 pi/8)
constexpr int32_t C2 = 0x7642;  // cos(pi/8)

// Every sum, difference and product result wraps to 16 bits, as the transform is defined.
inline int16_t w16(int32_t v) { return static_cast<int16_t>(v); }
inline int16_t half(int16_t v) { return static_cast<int16_t>(v >> 1); }
inline int16_t round_q15(int32_t product, int32_t k) { return w16((product + k) >> 15); }

template <int32_t K1, int32_t K2>
void forward_1d(const int16_t* x, int16_t* y, int stride) {
  const int16_t x0 = x[0], x1 = x[stride], x2 = x[2 * stride], x3 = x[3 * stride];
  const int16_t x4 = x[4 * stride], x5 = x[5 * stride], x6 = x[6 * stride], x7 = x[7 * stride];
  const int16_t s07 = w16(x0 + x7), d07 = w16(x0 - x7), s16 = w16(x1 + x6), d16 = w16(x1 - x6);
  const int16_t s25 = w16(x2 + x5), d25 = w16(x2 - x5), s34 = w16(x3 + x4), d34 = w16(x3 - x4);
  const int16_t e0 = w16(s07 + s34), e3 = w16(s07 - s34), e1 = w16(s16 + s25), e2 = w16(s16 - s25);
  const int16_t h = half(w16(d16 - d25)), u = half(w16(d07 - d34));
  const int16_t r1 = round_q15(d25 * C4, K1), r2 = round_q15(d34 * C4, K1);
  const int16_t a = w16(u - r1), b = w16(u + r1), c = w16(h - r2), d = w16(h + r2);
  y[0] = w16(e0 + e1);
  y[4 * stride] = w16(e0 - e1);
  int16_t r = round_q15(e2 * C4, K2), w = half(w16(e3 - e2));
  y[2 * stride] = w16(w + r);
  y[6 * stride] = w16(w - r);
  r = round_q15(c * C6, K2);
  w = half(w16(a - c));
  y[3 * stride] = w16(w + r);
  y[5 * stride] = w16(w - r);
  r = round_q15(d * C2, K2);
  w = half(w16(b - d));
  y[1 * stride] = w16(w + r);
  y[7 * stride] = w16(w - r);
}

// T(d, C): the doubled difference is formed in 16 bits before the product.
inline int16_t rotate(int16_t d, int32_t c) { return round_q15(w16(2 * d) * c, 0x4000); }

void inverse_1d(const int16_t* x, int16_t* y, int stride) {
  const int16_t x0 = x[0], x1 = x[stride], x2 = x[2 * stride], x3 = x[3 * stride];
  const int16_t x4 = x[4 * stride], x5 = x[5 * stride], x6 = x[6 * stride], x7 = x[7 * stride];
  const int16_t a0 = w16(x0 + x4), a4 = w16(x0 - x4);
  const int16_t a1 = w16(x1 + x7), a7 = rotate(w16(x1 - x7), C2);
  const int16_t a2 = w16(x2 + x6), a6 = rotate(w16(x2 - x6), C4);
  const int16_t a3 = w16(x3 + x5), a5 = rotate(w16(x3 - x5), C6);
  const int16_t b0 = w16(a0 + a2), b2 = w16(a0 - a2), c = w16(a6 - a2);
  const int16_t b4 = w16(a4 + c), b6 = w16(a4 - c);
  const int16_t d1 = w16(a7 - a1), d3 = w16(a5 - a3);
  const int16_t b7 = w16(d1 + d3), b5 = rotate(w16(d1 - d3), C4);
  const int16_t b1 = w16(a1 + a3), b3 = rotate(w16(a1 - a3), C4);
  const int16_t e = w16(b5 - b1), f = w16(b3 - b7);
  y[0] = w16(b0 + b1);
  y[7 * stride] = w16(b0 - b1);
  y[3 * stride] = w16(b2 + e);
  y[4 * stride] = w16(b2 - e);
  y[1 * stride] = w16(b4 + b7);
  y[6 * stride] = w16(b4 - b7);
  y[2 * stride] = w16(b6 + f);
  y[5 * stride] = w16(b6 - f);
}

inline int16_t saturate_output(int16_t y) {
  if (y > 4095) return 32767;
  if (y < -4096) return -32768;
  return w16(8 * y);
}

}  // namespace

void dct_forward_quantize_scalar(JpegBlock& block, const QuantEncodeTable& table) {
  JpegBlock tmp;
  for (int r = 0; r < 8; ++r) {
    int16_t row[8];
    for (int c = 0; c < 8; ++c) row[c] = static_cast<int16_t>(block[8 * r + c] >> 5);
    forward_1d<0x400, 0x800>(row, &tmp[8 * r], 1);
  }
  for (int c = 0; c < 8; ++c) forward_1d<0x2000, 0x4000>(&tmp[c], &tmp[c], 8);
  for (int i = 0; i < 64; ++i) {
    const int32_t c = tmp[i];
    const QuantEncodeEntry e = table[i];
    const int32_t t = e.threshold;
    block[jpeg_zigzag_position[i]] = (-t < c && c < t) ? 0 : round_q15(c * e.multiplier, 0x4000);
  }
}

void dct_dequantize_inverse_scalar(JpegBlock& block, const QuantDecodeTable& table) {
  JpegBlock tmp;
  for (int i = 0; i < 64; ++i) {
    const int16_t c = block[jpeg_zigzag_position[i]];
    if (c == 0) {
      tmp[i] = 0;
      continue;
    }
    // The shift wraps in 16 bits like the rest of the arithmetic; valid data never wraps.
    const auto s = static_cast<int16_t>(static_cast<uint16_t>(c) << table.shift[i]);
    tmp[i] = round_q15(s * static_cast<int32_t>(table.multiplier[i]), 0x4000);
  }
  for (int c = 0; c < 8; ++c) inverse_1d(&tmp[c], &tmp[c], 8);
  for (int r = 0; r < 8; ++r) {
    int16_t out[8];
    inverse_1d(&tmp[8 * r], out, 1);
    for (int c = 0; c < 8; ++c) block[8 * r + c] = saturate_output(out[c]);
  }
}

// SSSE3 forms: the same 16-bit arithmetic eight lanes at a time. A product
// rounded with 0x4000 is pmulhrsw; the other rounding constants are built
// exactly from the high and low halves of the product.
namespace {

#define DCT_SSSE3 __attribute__((target("ssse3")))

template <int32_t K>
DCT_SSSE3 inline __m128i round_q15_v(__m128i x, __m128i c) {
  if constexpr (K == 0x4000) {
    return _mm_mulhrs_epi16(x, c);
  } else {
    const __m128i hi = _mm_mulhi_epi16(x, c), lo = _mm_mullo_epi16(x, c);
    const __m128i whole = _mm_or_si128(_mm_slli_epi16(hi, 1), _mm_srli_epi16(lo, 15));
    const __m128i low15 = _mm_and_si128(lo, _mm_set1_epi16(0x7FFF));
    return _mm_add_epi16(whole, _mm_srli_epi16(_mm_add_epi16(low15, _mm_set1_epi16(K)), 15));
  }
}

DCT_SSSE3 inline void transpose(__m128i v[8]) {
  const __m128i a0 = _mm_unpacklo_epi16(v[0], v[1]), a1 = _mm_unpackhi_epi16(v[0], v[1]);
  const __m128i a2 = _mm_unpacklo_epi16(v[2], v[3]), a3 = _mm_unpackhi_epi16(v[2], v[3]);
  const __m128i a4 = _mm_unpacklo_epi16(v[4], v[5]), a5 = _mm_unpackhi_epi16(v[4], v[5]);
  const __m128i a6 = _mm_unpacklo_epi16(v[6], v[7]), a7 = _mm_unpackhi_epi16(v[6], v[7]);
  const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
  const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
  const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
  const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
  v[0] = _mm_unpacklo_epi64(b0, b4);
  v[1] = _mm_unpackhi_epi64(b0, b4);
  v[2] = _mm_unpacklo_epi64(b1, b5);
  v[3] = _mm_unpackhi_epi64(b1, b5);
  v[4] = _mm_unpacklo_epi64(b2, b6);
  v[5] = _mm_unpackhi_epi64(b2, b6);
  v[6] = _mm_unpacklo_epi64(b3, b7);
  v[7] = _mm_unpackhi_epi64(b3, b7);
}

// Reordering a block by a 64-entry index table (entry n: where coefficient
// n comes from), a row of eight a vector: row `row` takes from source vector
// `source` by one byte shuffle, or not at all (for the zigzag orders 28 of
// the 64 pairs, left out at compile time).
struct GatherMask {
  std::array<int8_t, 16> bytes;
  bool used;
};

template <const std::array<uint8_t, 64>& From>
constexpr GatherMask gather_mask(int row, int source) {
  GatherMask m{};
  for (int column = 0; column < 8; ++column) {
    const int k = From[8 * row + column];
    const bool here = k / 8 == source;
    m.bytes[2 * column] = static_cast<int8_t>(here ? 2 * (k % 8) : -1);
    m.bytes[2 * column + 1] = static_cast<int8_t>(here ? 2 * (k % 8) + 1 : -1);
    m.used = m.used || here;
  }
  return m;
}

template <const std::array<uint8_t, 64>& From, int Row, int Source>
DCT_SSSE3 inline __m128i gather_part(const __m128i in[8]) {
  constexpr GatherMask m = gather_mask<From>(Row, Source);
  if constexpr (!m.used) {
    return _mm_setzero_si128();
  } else {
    alignas(16) static constexpr std::array<int8_t, 16> bytes = m.bytes;
    return _mm_shuffle_epi8(in[Source], _mm_load_si128(reinterpret_cast<const __m128i*>(bytes.data())));
  }
}

template <const std::array<uint8_t, 64>& From, int Row, int... Source>
DCT_SSSE3 inline __m128i gather_row(const __m128i in[8], std::integer_sequence<int, Source...>) {
  __m128i row = _mm_setzero_si128();
  ((row = _mm_or_si128(row, gather_part<From, Row, Source>(in))), ...);
  return row;
}

template <const std::array<uint8_t, 64>& From, int... Row>
DCT_SSSE3 inline void gather_rows(const __m128i in[8], __m128i out[8], std::integer_sequence<int, Row...>) {
  ((out[Row] = gather_row<From, Row>(in, std::make_integer_sequence<int, 8>{})), ...);
}

template <const std::array<uint8_t, 64>& From>
DCT_SSSE3 inline void reorder(const __m128i in[8], __m128i out[8]) {
  gather_rows<From>(in, out, std::make_integer_sequence<int, 8>{});
}

// The block's coefficients in natural order, a row a vector.
DCT_SSSE3 inline void natural_rows(const JpegBlock& block, __m128i v[8]) {
  __m128i in[8];
  for (int j = 0; j < 8; ++j) in[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&block[8 * j]));
  reorder<jpeg_zigzag_position>(in, v);
}

// F over eight vectors x0..x7, one transform per lane.
template <int32_t K1, int32_t K2>
DCT_SSSE3 inline void forward_v(__m128i v[8]) {
  const __m128i c4 = _mm_set1_epi16(C4), c6 = _mm_set1_epi16(C6), c2 = _mm_set1_epi16(C2);
  const __m128i s07 = _mm_add_epi16(v[0], v[7]), d07 = _mm_sub_epi16(v[0], v[7]);
  const __m128i s16 = _mm_add_epi16(v[1], v[6]), d16 = _mm_sub_epi16(v[1], v[6]);
  const __m128i s25 = _mm_add_epi16(v[2], v[5]), d25 = _mm_sub_epi16(v[2], v[5]);
  const __m128i s34 = _mm_add_epi16(v[3], v[4]), d34 = _mm_sub_epi16(v[3], v[4]);
  const __m128i e0 = _mm_add_epi16(s07, s34), e3 = _mm_sub_epi16(s07, s34);
  const __m128i e1 = _mm_add_epi16(s16, s25), e2 = _mm_sub_epi16(s16, s25);
  const __m128i h = _mm_srai_epi16(_mm_sub_epi16(d16, d25), 1), u = _mm_srai_epi16(_mm_sub_epi16(d07, d34), 1);
  const __m128i r1 = round_q15_v<K1>(d25, c4), r2 = round_q15_v<K1>(d34, c4);
  const __m128i a = _mm_sub_epi16(u, r1), b = _mm_add_epi16(u, r1);
  const __m128i c = _mm_sub_epi16(h, r2), d = _mm_add_epi16(h, r2);
  v[0] = _mm_add_epi16(e0, e1);
  v[4] = _mm_sub_epi16(e0, e1);
  __m128i r = round_q15_v<K2>(e2, c4), w = _mm_srai_epi16(_mm_sub_epi16(e3, e2), 1);
  v[2] = _mm_add_epi16(w, r);
  v[6] = _mm_sub_epi16(w, r);
  r = round_q15_v<K2>(c, c6);
  w = _mm_srai_epi16(_mm_sub_epi16(a, c), 1);
  v[3] = _mm_add_epi16(w, r);
  v[5] = _mm_sub_epi16(w, r);
  r = round_q15_v<K2>(d, c2);
  w = _mm_srai_epi16(_mm_sub_epi16(b, d), 1);
  v[1] = _mm_add_epi16(w, r);
  v[7] = _mm_sub_epi16(w, r);
}

DCT_SSSE3 inline __m128i rotate_v(__m128i d, __m128i c) { return _mm_mulhrs_epi16(_mm_add_epi16(d, d), c); }

DCT_SSSE3 inline void inverse_v(__m128i v[8]) {
  const __m128i c4 = _mm_set1_epi16(C4), c6 = _mm_set1_epi16(C6), c2 = _mm_set1_epi16(C2);
  const __m128i a0 = _mm_add_epi16(v[0], v[4]), a4 = _mm_sub_epi16(v[0], v[4]);
  const __m128i a1 = _mm_add_epi16(v[1], v[7]), a7 = rotate_v(_mm_sub_epi16(v[1], v[7]), c2);
  const __m128i a2 = _mm_add_epi16(v[2], v[6]), a6 = rotate_v(_mm_sub_epi16(v[2], v[6]), c4);
  const __m128i a3 = _mm_add_epi16(v[3], v[5]), a5 = rotate_v(_mm_sub_epi16(v[3], v[5]), c6);
  const __m128i b0 = _mm_add_epi16(a0, a2), b2 = _mm_sub_epi16(a0, a2), c = _mm_sub_epi16(a6, a2);
  const __m128i b4 = _mm_add_epi16(a4, c), b6 = _mm_sub_epi16(a4, c);
  const __m128i d1 = _mm_sub_epi16(a7, a1), d3 = _mm_sub_epi16(a5, a3);
  const __m128i b7 = _mm_add_epi16(d1, d3), b5 = rotate_v(_mm_sub_epi16(d1, d3), c4);
  const __m128i b1 = _mm_add_epi16(a1, a3), b3 = rotate_v(_mm_sub_epi16(a1, a3), c4);
  const __m128i e = _mm_sub_epi16(b5, b1), f = _mm_sub_epi16(b3, b7);
  v[0] = _mm_add_epi16(b0, b1);
  v[7] = _mm_sub_epi16(b0, b1);
  v[3] = _mm_add_epi16(b2, e);
  v[4] = _mm_sub_epi16(b2, e);
  v[1] = _mm_add_epi16(b4, b7);
  v[6] = _mm_sub_epi16(b4, b7);
  v[2] = _mm_add_epi16(b6, f);
  v[5] = _mm_sub_epi16(b6, f);
}

DCT_SSSE3 void forward_quantize_ssse3(JpegBlock& block, const QuantEncodeTable& table) {
  __m128i v[8];
  for (int r = 0; r < 8; ++r)
    v[r] = _mm_srai_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&block[8 * r])), 5);
  transpose(v);
  forward_v<0x400, 0x800>(v);
  transpose(v);
  forward_v<0x2000, 0x4000>(v);
  // Below the threshold the rounded product is 0 as well, so every
  // coefficient can take the product.
  const auto* entries = reinterpret_cast<const __m128i*>(table.data());
  for (int u = 0; u < 8; ++u) {
    const __m128i lo = _mm_srli_epi32(_mm_loadu_si128(entries + 2 * u), 16);
    const __m128i hi = _mm_srli_epi32(_mm_loadu_si128(entries + 2 * u + 1), 16);
    v[u] = _mm_mulhrs_epi16(v[u], _mm_packs_epi32(lo, hi));
  }
  __m128i zigzag[8];
  reorder<jpeg_zigzag>(v, zigzag);
  for (int j = 0; j < 8; ++j) _mm_storeu_si128(reinterpret_cast<__m128i*>(&block[8 * j]), zigzag[j]);
}

DCT_SSSE3 void dequantize_inverse_ssse3(JpegBlock& block, const QuantDecodeTable& table) {
  __m128i v[8];
  natural_rows(block, v);
  // c << shift in 16 bits is the low half of c times 2^shift.
  for (int u = 0; u < 8; ++u) {
    const __m128i power = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&table.power[8 * u]));
    const __m128i s = _mm_mullo_epi16(v[u], power);
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&table.multiplier[8 * u]));
    v[u] = _mm_mulhrs_epi16(s, m);
  }
  inverse_v(v);
  transpose(v);
  inverse_v(v);
  transpose(v);
  for (int r = 0; r < 8; ++r) {
    // 8 x y with saturation: exactly 32767 above 4095 and -32768 below -4096.
    __m128i y = _mm_adds_epi16(v[r], v[r]);
    y = _mm_adds_epi16(y, y);
    y = _mm_adds_epi16(y, y);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&block[8 * r]), y);
  }
}

using ForwardFn = void (*)(JpegBlock&, const QuantEncodeTable&);
using InverseFn = void (*)(JpegBlock&, const QuantDecodeTable&);

bool cpu_has_ssse3() { return __builtin_cpu_supports("ssse3"); }

const ForwardFn forward_impl = cpu_has_ssse3() ? forward_quantize_ssse3 : dct_forward_quantize_scalar;
const InverseFn inverse_impl = cpu_has_ssse3() ? dequantize_inverse_ssse3 : dct_dequantize_inverse_scalar;

}  // namespace

bool dct_vector_available() { return cpu_has_ssse3(); }

void dct_forward_quantize_vector(JpegBlock& block, const QuantEncodeTable& table) {
  forward_quantize_ssse3(block, table);
}

void dct_dequantize_inverse_vector(JpegBlock& block, const QuantDecodeTable& table) {
  dequantize_inverse_ssse3(block, table);
}

void dct_forward_quantize(JpegBlock& block, const QuantEncodeTable& table) { forward_impl(block, table); }

void dct_dequantize_inverse(JpegBlock& block, const QuantDecodeTable& table) { inverse_impl(block, table); }
