// Fixed-point 8 x 8 DCT with quantisation, and dequantisation with the
// inverse DCT: 16-bit arithmetic with Q15 products, the per-coefficient
// scale factors folded into the derived quantiser tables.
#pragma once
#include <cstdint>

#include "codec/jpeg/codec_params.h"
#include "codec/jpeg/coding_tables.h"

// The transform's constants, Q15.
inline constexpr int32_t DCT_C4 = 0x5A82;  // cos(pi/4)
inline constexpr int32_t DCT_C6 = 0x30FC;  // cos(3 pi/8)
inline constexpr int32_t DCT_C2 = 0x7642;  // cos(pi/8)

// Natural-order samples 128 x (sample - 128) in; quantised coefficients in zig-zag order out.
void dct_forward_quantize(JpegBlock& block, const QuantEncodeTable& table);
// Zig-zag coefficients in; natural-order samples 256 x (sample - 128), saturated, out.
void dct_dequantize_inverse(JpegBlock& block, const QuantDecodeTable& table);

// The scalar forms, and the SSSE3 forms that must match them byte for byte;
// the two above take the vector forms when the processor has SSSE3.
void dct_forward_quantize_scalar(JpegBlock& block, const QuantEncodeTable& table);
void dct_dequantize_inverse_scalar(JpegBlock& block, const QuantDecodeTable& table);
bool dct_vector_available();
void dct_forward_quantize_vector(JpegBlock& block, const QuantEncodeTable& table);
void dct_dequantize_inverse_vector(JpegBlock& block, const QuantDecodeTable& table);
// Two blocks at once, each with its table, as the single forms do each:
// with AVX2, one block in each half of the vectors.
void dct_forward_quantize_pair(JpegBlock& a, const QuantEncodeTable& qa, JpegBlock& b, const QuantEncodeTable& qb);
void dct_dequantize_inverse_pair(JpegBlock& a, const QuantDecodeTable& qa, JpegBlock& b, const QuantDecodeTable& qb);
// Tests: the AVX2 pairs on or off (when the processor has AVX2); returns the previous choice.
bool dct_set_pairs(bool on);
