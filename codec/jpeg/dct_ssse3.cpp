// Built with SSSE3: the transforms eight lanes (one block) at a time.
#include "codec/jpeg/dct_kernels.h"
#include "codec/jpeg/dct_lanes.h"

void dct_forward_quantize_ssse3(JpegBlock& block, const QuantEncodeTable& table) {
  int16_t* const blocks[1] = {block.data()};
  const QuantEncodeTable* const tables[1] = {&table};
  forward_quantize_lanes<Lanes128>(blocks, tables);
}

void dct_dequantize_inverse_ssse3(JpegBlock& block, const QuantDecodeTable& table) {
  int16_t* const blocks[1] = {block.data()};
  const QuantDecodeTable* const tables[1] = {&table};
  dequantize_inverse_lanes<Lanes128>(blocks, tables);
}
