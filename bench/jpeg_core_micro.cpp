// The JPEG core's per-block work: forward DCT with quantisation, dequantisation
// with the inverse DCT (scalar and SSSE3), and MCU colour extraction.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "codec/codec.h"

namespace {

struct Tables {
  void* enc = nullptr;
  void* dec = nullptr;
  Tables() {
    std::array<uint8_t, 64> spec{};
    codec_scale_quant_table(annex_k1_luma_quant.data(), 25, spec.data());
    jpeg_make_quant_table(CODEC_MODE_COMPRESS, spec.data(), &enc);
    jpeg_make_quant_table(CODEC_MODE_DECOMPRESS, spec.data(), &dec);
  }
  ~Tables() {
    jpeg_free(enc);
    jpeg_free(dec);
  }
};

std::vector<JpegBlock> sample_blocks() {
  std::mt19937 rng(1);
  std::uniform_int_distribution<int> noise(-20, 20);
  std::vector<JpegBlock> blocks(256);
  for (size_t n = 0; n < blocks.size(); ++n)
    for (int i = 0; i < 64; ++i)
      blocks[n][i] = static_cast<int16_t>(128 * std::clamp(int(n % 200) + (i % 8) * 4 + noise(rng) - 100, -128, 127));
  return blocks;
}

template <void (*Forward)(JpegBlock&, const QuantEncodeTable&)>
void BM_ForwardDctQuantize(benchmark::State& state) {
  Tables t;
  const auto blocks = sample_blocks();
  size_t n = 0;
  for (auto _ : state) {
    JpegBlock b = blocks[n++ % blocks.size()];
    Forward(b, *static_cast<QuantEncodeTable*>(t.enc));
    benchmark::DoNotOptimize(b);
  }
  state.SetItemsProcessed(state.iterations());
}

template <void (*Inverse)(JpegBlock&, const QuantDecodeTable&)>
void BM_DequantizeInverseDct(benchmark::State& state) {
  Tables t;
  auto blocks = sample_blocks();
  for (JpegBlock& b : blocks) dct_forward_quantize_scalar(b, *static_cast<QuantEncodeTable*>(t.enc));
  size_t n = 0;
  for (auto _ : state) {
    JpegBlock b = blocks[n++ % blocks.size()];
    Inverse(b, *static_cast<QuantDecodeTable*>(t.dec));
    benchmark::DoNotOptimize(b);
  }
  state.SetItemsProcessed(state.iterations());
}

// One MCU of 24-bit pixels in the layout given.
void BM_ColourExtraction(benchmark::State& state) {
  const uint16_t layout = static_cast<uint16_t>(state.range(0));
  const SamplingLayout& l = sampling_layouts[layout];
  uint16_t limit = 0;
  jpeg_lookup_layout(1, 0, pixel_formats[2].bits, pixel_formats[2].padding, 0, l.h, l.v, &limit);
  std::vector<std::vector<uint8_t>> rows(16, std::vector<uint8_t>(3 * 32));
  std::mt19937 rng(2);
  for (auto& r : rows)
    for (uint8_t& v : r) v = static_cast<uint8_t>(rng());
  std::vector<uint8_t*> ptrs;
  for (auto& r : rows) ptrs.push_back(r.data());
  for (auto _ : state) {
    ycc_extract_mcu(ptrs.data(), 3);
    benchmark::DoNotOptimize(jpeg_mcu_blocks);
  }
  state.SetItemsProcessed(state.iterations() * l.mcu_width * l.mcu_height);
}

BENCHMARK_TEMPLATE(BM_ForwardDctQuantize, dct_forward_quantize_scalar)->Name("ForwardDctQuantize/scalar");
BENCHMARK_TEMPLATE(BM_ForwardDctQuantize, dct_forward_quantize_vector)->Name("ForwardDctQuantize/ssse3");
BENCHMARK_TEMPLATE(BM_DequantizeInverseDct, dct_dequantize_inverse_scalar)->Name("DequantizeInverseDct/scalar");
BENCHMARK_TEMPLATE(BM_DequantizeInverseDct, dct_dequantize_inverse_vector)->Name("DequantizeInverseDct/ssse3");
BENCHMARK(BM_ColourExtraction)->DenseRange(0, 3)->Name("ColourExtraction/layout");

}  // namespace
