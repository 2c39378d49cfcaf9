// The vector transforms, each built in a file of its own for its
// instruction set; callers check the processor first (see dct.cpp).
#pragma once
#include "codec/jpeg/codec_params.h"
#include "codec/jpeg/coding_tables.h"

void dct_forward_quantize_ssse3(JpegBlock& block, const QuantEncodeTable& table);
void dct_dequantize_inverse_ssse3(JpegBlock& block, const QuantDecodeTable& table);
void dct_dequantize_inverse_pair_avx2(JpegBlock& a, const QuantDecodeTable& qa, JpegBlock& b,
                                      const QuantDecodeTable& qb);
void dct_forward_quantize_pair_avx2(JpegBlock& a, const QuantEncodeTable& qa, JpegBlock& b, const QuantEncodeTable& qb);
