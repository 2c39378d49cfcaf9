// Built with AVX2: two blocks at once, one in each half of the vectors.
#include "codec/jpeg/dct_kernels.h"
#include "codec/jpeg/dct_lanes.h"

void dct_dequantize_inverse_pair_avx2(JpegBlock& a, const QuantDecodeTable& qa, JpegBlock& b,
                                      const QuantDecodeTable& qb) {
  int16_t* const blocks[2] = {a.data(), b.data()};
  const QuantDecodeTable* const tables[2] = {&qa, &qb};
  dequantize_inverse_lanes<Lanes256>(blocks, tables);
}

void dct_forward_quantize_pair_avx2(JpegBlock& a, const QuantEncodeTable& qa, JpegBlock& b,
                                    const QuantEncodeTable& qb) {
  int16_t* const blocks[2] = {a.data(), b.data()};
  const QuantEncodeTable* const tables[2] = {&qa, &qb};
  forward_quantize_lanes<Lanes256>(blocks, tables);
}
