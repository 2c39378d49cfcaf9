// Fixed-point 8 x 8 DCT with quantisation, and dequantisation with the
// inverse DCT: 16-bit arithmetic with Q15 products, the per-coefficient
// scale factors folded into the derived quantiser tables.
#pragma once
#include <cstdint>

#include "codec/codec_params.h"
#include "codec/coding_tables.h"

// Natural-order samples 128 x (sample - 128) in; quantised coefficients in zig-zag order out.
void dct_forward_quantize(JpegBlock& block, const QuantEncodeTable& table);
// Zig-zag coefficients in; natural-order samples 256 x (sample - 128), saturated, out.
void dct_dequantize_inverse(JpegBlock& block, const QuantDecodeTable& table);

// The scalar forms, which the vector forms must match byte for byte.
void dct_forward_quantize_scalar(JpegBlock& block, const QuantEncodeTable& table);
void dct_dequantize_inverse_scalar(JpegBlock& block, const QuantDecodeTable& table);
