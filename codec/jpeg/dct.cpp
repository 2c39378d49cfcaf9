/*
 * Each block is transformed in place through a temporary, rows then columns going forward and
 * columns then rows coming back, with quantisation folded into one multiply per coefficient. The
 * scalar code fixes the exact result, down to each wrap and rounding, that the vector kernels
 * reproduce. Which kernel serves the general entry points is chosen once at static initialisation
 * from the processor's features. Pair calls use AVX2 when enabled, otherwise run the single-block
 * choice twice.
 */
#include "codec/jpeg/dct.h"

#include <array>

#include "codec/jpeg/dct_kernels.h"

namespace {

constexpr int32_t C4 = DCT_C4, C6 = DCT_C6, C2 = DCT_C2;

// Every sum, difference and product result wraps to 16 bits, as the transform is defined.
inline int16_t w16(int32_t v) { return static_cast<int16_t>(v); }
// Arithmetic shift, so it rounds down: -3 gives -2, not -1.
inline int16_t half(int16_t v) { return static_cast<int16_t>(v >> 1); }
inline int16_t round_q15(int32_t product, int32_t k) { return w16((product + k) >> 15); }

// K1 and K2 are the rounding terms added before the Q15 shift. 0x4000 rounds to nearest; 0x400
// rounds up only from a fraction of 31/32. Results are left unnormalised: eight inputs of 10 give
// y[0] = 80 and zeros elsewhere.
template <int32_t K1, int32_t K2>
void forward_1d(const int16_t* x, int16_t* y, int stride) {
  // All inputs are read before any output is written, so x and y may be the same array.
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

// Even inputs build b0, b2, b4 and b6, odd inputs the rest; outputs k and 7 - k are the sum and
// difference of one pair. With only x0 = 8, all eight outputs are 8. It also works in place.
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

// 4095 gives 32760 but 4096 would give 32768, hence the clamp; -4096 still fits exactly. Three
// saturating doublings in the vector form give the same values.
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
    // The shift by 5 leaves just enough headroom: -16384 becomes -512, and 64 of those sum to
    // -32768, the lowest 16-bit value.
    for (int c = 0; c < 8; ++c) row[c] = static_cast<int16_t>(block[8 * r + c] >> 5);
    forward_1d<0x400, 0x800>(row, &tmp[8 * r], 1);
  }
  for (int c = 0; c < 8; ++c) forward_1d<0x2000, 0x4000>(&tmp[c], &tmp[c], 8);
  for (int i = 0; i < 64; ++i) {
    const int32_t c = tmp[i];
    const QuantEncodeEntry e = table[i];
    const int32_t t = e.threshold;
    // The vector form has no threshold test, so the two agree only while every coefficient inside
    // the threshold also rounds to 0. With multiplier 4096, 3 gives 0 and 4 gives 1.
    block[jpeg_zigzag_position[i]] = (-t < c && c < t) ? 0 : round_q15(c * e.multiplier, 0x4000);
  }
}

void dct_dequantize_inverse_scalar(JpegBlock& block, const QuantDecodeTable& table) {
  JpegBlock tmp;
  for (int i = 0; i < 64; ++i) {
    const int16_t c = block[jpeg_zigzag_position[i]];
    // A shortcut only: a zero would come out of the product as 0 too.
    if (c == 0) {
      tmp[i] = 0;
      continue;
    }
    // The shift wraps in 16 bits like the rest of the arithmetic; valid data never wraps.
    const auto s = static_cast<int16_t>(static_cast<uint16_t>(c) << table.shift[i]);
    // For c = 3, shift 2 and multiplier 0x4000, s is 12 and the result 6. The vector form
    // multiplies by the table's power instead of shifting and takes multipliers as signed, so they
    // must stay below 0x8000 to match.
    tmp[i] = round_q15(s * static_cast<int32_t>(table.multiplier[i]), 0x4000);
  }
  for (int c = 0; c < 8; ++c) inverse_1d(&tmp[c], &tmp[c], 8);
  for (int r = 0; r < 8; ++r) {
    int16_t out[8];
    inverse_1d(&tmp[8 * r], out, 1);
    for (int c = 0; c < 8; ++c) block[8 * r + c] = saturate_output(out[c]);
  }
}

namespace {

using ForwardFn = void (*)(JpegBlock&, const QuantEncodeTable&);
using InverseFn = void (*)(JpegBlock&, const QuantDecodeTable&);

bool cpu_has_ssse3() { return __builtin_cpu_supports("ssse3"); }
bool cpu_has_avx2() { return __builtin_cpu_supports("avx2"); }

// Both pointers are null until this file's dynamic initialisation has run, so other static
// initialisers must not depend on them.
const ForwardFn forward_impl = cpu_has_ssse3() ? dct_forward_quantize_ssse3 : dct_forward_quantize_scalar;
const InverseFn inverse_impl = cpu_has_ssse3() ? dct_dequantize_inverse_ssse3 : dct_dequantize_inverse_scalar;
bool use_pairs = cpu_has_avx2();

}  // namespace

bool dct_vector_available() { return cpu_has_ssse3(); }

// Goes straight to the SSSE3 code without a check; call only after dct_vector_available() returns
// true.
void dct_forward_quantize_vector(JpegBlock& block, const QuantEncodeTable& table) {
  dct_forward_quantize_ssse3(block, table);
}

void dct_dequantize_inverse_vector(JpegBlock& block, const QuantDecodeTable& table) {
  dct_dequantize_inverse_ssse3(block, table);
}

void dct_forward_quantize(JpegBlock& block, const QuantEncodeTable& table) { forward_impl(block, table); }

void dct_dequantize_inverse(JpegBlock& block, const QuantDecodeTable& table) { inverse_impl(block, table); }

// The blocks must be distinct: the fallback finishes a before reading b, while the AVX2 form loads
// both before storing either.
void dct_forward_quantize_pair(JpegBlock& a, const QuantEncodeTable& qa, JpegBlock& b, const QuantEncodeTable& qb) {
  if (use_pairs) return dct_forward_quantize_pair_avx2(a, qa, b, qb);
  forward_impl(a, qa);
  forward_impl(b, qb);
}

void dct_dequantize_inverse_pair(JpegBlock& a, const QuantDecodeTable& qa, JpegBlock& b, const QuantDecodeTable& qb) {
  if (use_pairs) return dct_dequantize_inverse_pair_avx2(a, qa, b, qb);
  inverse_impl(a, qa);
  inverse_impl(b, qb);
}

// Asking for pairs without AVX2 leaves them off. The flag is a plain bool, so change it only while
// no other thread is using the pair calls.
bool dct_set_pairs(bool on) {
  const bool was = use_pairs;
  use_pairs = on && cpu_has_avx2();
  return was;
}
