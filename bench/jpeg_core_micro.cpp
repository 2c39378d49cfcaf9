// The JPEG core's per-block work: forward DCT with quantisation, dequantisation
// with the inverse DCT (scalar and SSSE3), and MCU colour extraction (scalar and AVX2).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "codec/codec.h"

namespace {

// Steps that cannot fail on these fixed inputs; a failure ends the run.
void must(CodecStatus rc) {
  // Aborting keeps a benchmark from timing work on half-prepared tables or streams.
  if (rc != 0) std::abort();
}

struct Tables {
  // Both tables belong to this object and are released by its destructor; the benchmarks cast them
  // to QuantEncodeTable and QuantDecodeTable.
  void* enc = nullptr;
  void* dec = nullptr;
  Tables() {
    // Both tables are built from this one scaled definition, so the inverse benchmarks undo the
    // same quantisation that the forward step applied.
    std::array<uint8_t, 64> definition{};
    must(codec_scale_quant_table(annex_k1_luma_quant.data(), 25, definition.data()));
    must(jpeg_make_quant_table(CODEC_MODE_COMPRESS, definition.data(), &enc));
    must(jpeg_make_quant_table(CODEC_MODE_DECOMPRESS, definition.data(), &dec));
  }
  ~Tables() {
    jpeg_free(enc);
    jpeg_free(dec);
  }
};

// A colour scan of 24-bit pixels in layout l with the standard tables at
// Qfactor 25 (the scaled tables stay for the scan's coding tables).
void scan_of_24_bit_pixels(const SamplingLayout& l) {
  // Static because jpeg_scan_params keeps pointers to these bytes after the return. A later call
  // rewrites the same storage.
  static std::array<std::array<uint8_t, 64>, 3> q{};
  uint16_t limit = 0;
  must(jpeg_lookup_layout(1, 0, pixel_formats[2].bits, pixel_formats[2].padding, 0, l.h, l.v, &limit));
  for (int i = 0; i < 3; ++i) {
    must(codec_scale_quant_table(component_sets[0].quant[i], 25, q[i].data()));
    jpeg_scan_params.quant[i] = q[i].data();
  }
  jpeg_scan_params.dc = component_sets[0].dc;
  jpeg_scan_params.ac = component_sets[0].ac;
}

// The fixed seed yields the same 256 blocks on each call. Clamping to -128..127 before multiplying
// by 128 keeps values within int16_t. For n = 150, i = 9 and noise 5, the sample is 150 + 4 + 5 -
// 100 = 59, stored as 7552.
std::vector<JpegBlock> sample_blocks() {
  std::mt19937 rng(1);
  std::uniform_int_distribution<int> noise(-20, 20);
  std::vector<JpegBlock> blocks(256);
  for (size_t n = 0; n < blocks.size(); ++n)
    for (int i = 0; i < 64; ++i)
      blocks[n][i] = static_cast<int16_t>(128 * std::clamp(int(n % 200) + (i % 8) * 4 + noise(rng) - 100, -128, 127));
  return blocks;
}

// The kernel is a template argument, so the timed loop calls one fixed function and makes no
// choice at run time.
template <void (*Forward)(JpegBlock&, const QuantEncodeTable&)>
void BM_ForwardDctQuantize(benchmark::State& state) {
  Tables t;
  const auto blocks = sample_blocks();
  size_t n = 0;
  for (auto _ : state) {
    // The transform works in place, so each iteration takes a fresh copy. Without it, a second
    // pass over the blocks would transform coefficients instead of samples. The copy is part of
    // the measured time.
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
  // The scalar transform prepares the input whichever inverse is measured, so both kernels decode
  // identical coefficients.
  for (JpegBlock& b : blocks) dct_forward_quantize_scalar(b, *static_cast<QuantEncodeTable*>(t.enc));
  size_t n = 0;
  for (auto _ : state) {
    JpegBlock b = blocks[n++ % blocks.size()];
    Inverse(b, *static_cast<QuantDecodeTable*>(t.dec));
    benchmark::DoNotOptimize(b);
  }
  state.SetItemsProcessed(state.iterations());
}

// The AVX2 pairs, per block: two blocks a call.
template <bool Inverse>
void BM_DctPairs(benchmark::State& state) {
  Tables t;
  auto blocks = sample_blocks();
  const auto& enc = *static_cast<QuantEncodeTable*>(t.enc);
  const auto& dec = *static_cast<QuantDecodeTable*>(t.dec);
  // The inverse needs quantised coefficients as input; the forward direction takes the samples as
  // they are.
  if (Inverse)
    for (JpegBlock& b : blocks) dct_forward_quantize_scalar(b, enc);
  size_t n = 0;
  for (auto _ : state) {
    // The two initialisers run left to right, so a gets an even index and b the odd one after it.
    // With 256 blocks a pair never straddles the wrap: the last is 254 and 255.
    JpegBlock a = blocks[n++ % blocks.size()], b = blocks[n++ % blocks.size()];
    if (Inverse) dct_dequantize_inverse_pair(a, dec, b, dec);
    else dct_forward_quantize_pair(a, enc, b, enc);
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
  }
  // Two blocks are done per iteration, so counting both makes items per second comparable with the
  // single-block benchmarks.
  state.SetItemsProcessed(2 * state.iterations());
}

// One MCU in the layout and pixel format given, by the scalar or the AVX2
// extraction.
template <bool Vector>
void BM_ColourExtraction(benchmark::State& state) {
  // The first benchmark argument indexes sampling_layouts and the second pixel_formats.
  const uint16_t layout = static_cast<uint16_t>(state.range(0));
  const PixelFormatDesc& f = pixel_formats[state.range(1)];
  const SamplingLayout& l = sampling_layouts[layout];
  uint16_t limit = 0;
  // ycc_extract_mcu is given only rows and a component count, not the layout or pixel format, so
  // this lookup has to come before the loop.
  must(jpeg_lookup_layout(1, 0, f.bits, f.padding, 0, l.h, l.v, &limit));
  // Each of the 16 rows has room for 32 pixels of 4 bytes.
  std::vector<std::vector<uint8_t>> rows(16, std::vector<uint8_t>(4 * 32));
  std::mt19937 rng(2);
  for (auto& r : rows)
    for (uint8_t& v : r) v = static_cast<uint8_t>(rng());
  std::vector<uint8_t*> ptrs;
  for (auto& r : rows) ptrs.push_back(r.data());
  // The setter returns the former choice, which is put back after the loop. Otherwise this
  // benchmark's choice would carry over into later ones that also call ycc_extract_mcu.
  const bool was = ycc_set_vector_extraction(Vector);
  for (auto _ : state) {
    ycc_extract_mcu(ptrs.data(), 3);
    benchmark::DoNotOptimize(jpeg_mcu_blocks);
  }
  ycc_set_vector_extraction(was);
  // Items are pixels here, not blocks, so layouts with different MCU sizes can be compared.
  state.SetItemsProcessed(state.iterations() * l.mcu_width * l.mcu_height);
}

BENCHMARK_TEMPLATE(BM_ForwardDctQuantize, dct_forward_quantize_scalar)->Name("ForwardDctQuantize/scalar");
BENCHMARK_TEMPLATE(BM_ForwardDctQuantize, dct_forward_quantize_vector)->Name("ForwardDctQuantize/ssse3");
BENCHMARK_TEMPLATE(BM_DequantizeInverseDct, dct_dequantize_inverse_scalar)->Name("DequantizeInverseDct/scalar");
BENCHMARK_TEMPLATE(BM_DequantizeInverseDct, dct_dequantize_inverse_vector)->Name("DequantizeInverseDct/ssse3");
BENCHMARK_TEMPLATE(BM_DctPairs, false)->Name("ForwardDctQuantize/avx2 pairs");
BENCHMARK_TEMPLATE(BM_DctPairs, true)->Name("DequantizeInverseDct/avx2 pairs");
// Layouts 0 to 3 are each combined with pixel formats 1 to 3, which makes twelve runs.
BENCHMARK_TEMPLATE(BM_ColourExtraction, false)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 2, 3}})
    ->ArgNames({"layout", "format"})
    ->Name("ColourExtraction/scalar");
BENCHMARK_TEMPLATE(BM_ColourExtraction, true)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 2, 3}})
    ->ArgNames({"layout", "format"})
    ->Name("ColourExtraction/avx2");

}  // namespace

namespace {

// One buffer serves both write callbacks. Its 65535 bytes are the most that their uint16_t length
// can report.
uint8_t* bench_buffer() {
  static std::vector<uint8_t> buffer(65535);
  return buffer.data();
}

// Hands the same buffer back at each call, so earlier output is simply overwritten and no output
// cost enters the timing.
CodecStatus discard(uint8_t** data, int32_t, uint16_t* length, uint16_t) {
  *data = bench_buffer();
  *length = 65535;
  return 0;
}

// A whole picture of 24-bit pixels through the encoding core: extraction,
// DCT and quantisation, Huffman coding into a discarded buffer.
void BM_EncodeCore(benchmark::State& state) {
  codec_reset();
  const uint16_t layout = static_cast<uint16_t>(state.range(0));
  const SamplingLayout& l = sampling_layouts[layout];
  scan_of_24_bit_pixels(l);
  // The tables are built from what scan_of_24_bit_pixels put into jpeg_scan_params, so that call
  // must come first.
  for (uint16_t kind : {TABLE_QUANT, TABLE_DC, TABLE_AC}) must(jpeg_build_coding_tables(CODEC_MODE_COMPRESS, kind));
  const int width = 1024, height = 512;
  std::vector<std::vector<uint8_t>> rows(height, std::vector<uint8_t>(3 * width));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < 3 * width; ++x) rows[y][x] = static_cast<uint8_t>((x * 7 + y * 3 + (x * y) % 13) & 0xFF);
  jpeg_params.write_fn = discard;
  // The loops step by whole MCUs without edge handling, so the picture's sides must be multiples
  // of W and H; otherwise rows[my + r] would run past the last row.
  const int W = l.mcu_width, H = l.mcu_height;
  std::vector<uint8_t*> ptrs(H);
  for (auto _ : state) {
    // Each iteration codes a complete scan. Stream, bit writer and DC predictors start afresh, or
    // the first DC differences would depend on where the previous pass ended.
    jpeg_stream_start();
    jpeg_bits.writer.stuff_ff = 1;
    must(huff_bitwriter_init());
    jpeg_reset_dc_predictors();
    for (int my = 0; my < height; my += H)
      for (int mx = 0; mx < width; mx += W) {
        // Points each row at the MCU's left edge, at 3 bytes a pixel: for mx = 32 that is byte 96.
        for (int r = 0; r < H; ++r) ptrs[r] = rows[my + r].data() + 3 * mx;
        ycc_extract_mcu(ptrs.data(), 3);
        // Runs on across the components, because jpeg_mcu_blocks holds their blocks one after
        // another. With counts of 2, 1 and 1, component 1 has block 2 and component 2 has block 3.
        int block = 0;
        for (uint16_t c = 0; c < 3; ++c)
          for (int k = 0; k < jpeg_scan.blocks[c]; ++k, ++block) {
            JpegBlock& b = jpeg_mcu_blocks[block];
            // The first argument picks the table kind (0 quantisation, 1 DC, 2 AC) and the last
            // the direction (1 encode, 2 decode). The void pointer must be cast to match both.
            dct_forward_quantize(b, *static_cast<const QuantEncodeTable*>(jpeg_component_table(0, c, 1)));
            const auto& dc = *static_cast<const HuffEncodeDc*>(jpeg_component_table(1, c, 1));
            const auto& ac = *static_cast<const HuffEncodeAc*>(jpeg_component_table(2, c, 1));
            // No status is taken from the fast coder, so it is used only once huff_block_fits has
            // agreed; the checked coder handles the other blocks and can report failure.
            if (huff_block_fits()) huff_encode_block_fast(b, &jpeg_dc_pred[c], dc, ac);
            else must(huff_encode_block_checked(b, &jpeg_dc_pred[c], dc, ac));
          }
      }
    // The flush is timed too, as the scan is not complete until the writer's last bits are out.
    must(huff_bitwriter_flush());
  }
  state.SetItemsProcessed(state.iterations() * width * height);
  codec_reset();
}

BENCHMARK(BM_EncodeCore)->Arg(0)->Arg(2)->Name("EncodeCore/pixels/layout")->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Holds the whole coded scan. The callbacks share it through file scope: keep appends to it and
// serve reads it from coded_next on.
std::vector<uint8_t> coded;
std::vector<uint8_t> coded_piece;
size_t coded_next = 0;

CodecStatus keep(uint8_t** data, int32_t, uint16_t* length, uint16_t) {
  // The bytes are copied out before the buffer is handed back, since the next fill overwrites
  // them. On entry *length is the number of bytes written, on return the capacity offered.
  coded.insert(coded.end(), bench_buffer(), bench_buffer() + *length);
  *data = bench_buffer();
  *length = 65535;
  return 0;
}

CodecStatus serve(uint8_t** data, int32_t, uint16_t* length, uint16_t* flag) {
  *flag = 0;
  // Serves at most what was asked for, and zero bytes once all is consumed. With 100000 bytes
  // coded and 65535 asked for each time, the pieces are 65535, 34465 and 0. The pointer leads
  // straight into coded, so that vector must not grow while decoding.
  const size_t n = std::min<size_t>(*length, coded.size() - coded_next);
  *data = coded.data() + coded_next;
  coded_next += n;
  *length = static_cast<uint16_t>(n);
  return 0;
}

// The blocks of BM_EncodeCore's picture (H2V1) decoded: Huffman decoding,
// dequantisation and the inverse DCT.
void BM_DecodeCore(benchmark::State& state) {
  codec_reset();
  const SamplingLayout& l = sampling_layouts[0];
  scan_of_24_bit_pixels(l);
  // Both directions are needed: the encoder tables make the input stream below, the decoder tables
  // serve the timed loop.
  for (uint16_t mode : {CODEC_MODE_COMPRESS, CODEC_MODE_DECOMPRESS})
    for (uint16_t kind : {TABLE_QUANT, TABLE_DC, TABLE_AC}) must(jpeg_build_coding_tables(mode, kind));
  // Each MCU covers 16x8 pixels, giving 64 * 64 = 4096 of them.
  const int width = 1024, height = 512, mcus = (width / 16) * (height / 8);
  std::vector<uint8_t> row(3 * 16 * 8);
  coded.clear();
  jpeg_params.write_fn = keep;
  jpeg_stream_start();
  jpeg_bits.writer.stuff_ff = 1;
  must(huff_bitwriter_init());
  jpeg_reset_dc_predictors();
  std::vector<uint8_t*> ptrs(8);
  // Eight rows of 16 pixels at 3 bytes hold one MCU, refilled for each m.
  std::vector<std::vector<uint8_t>> rows(8, std::vector<uint8_t>(48));
  for (int m = 0; m < mcus; ++m) {
    for (int r = 0; r < 8; ++r) {
      for (int x = 0; x < 48; ++x) rows[r][x] = static_cast<uint8_t>((x * 7 + (m * 48 + x) * r % 13 + m) & 0xFF);
      ptrs[r] = rows[r].data();
    }
    ycc_extract_mcu(ptrs.data(), 3);
    int block = 0;
    for (uint16_t c = 0; c < 3; ++c)
      for (int k = 0; k < jpeg_scan.blocks[c]; ++k, ++block) {
        dct_forward_quantize(jpeg_mcu_blocks[block],
                             *static_cast<const QuantEncodeTable*>(jpeg_component_table(0, c, 1)));
        must(huff_encode_block_checked(jpeg_mcu_blocks[block], &jpeg_dc_pred[c],
                                       *static_cast<const HuffEncodeDc*>(jpeg_component_table(1, c, 1)),
                                       *static_cast<const HuffEncodeAc*>(jpeg_component_table(2, c, 1))));
      }
  }
  must(huff_bitwriter_flush());
  // Bytes still in the stream buffer after the flush are counted as capacity less bytes_left and
  // passed to keep by hand. Without this the end of the scan would be missing from coded.
  uint16_t used = static_cast<uint16_t>(jpeg_stream.buffer_length - jpeg_stream.bytes_left);
  uint8_t* buffer = jpeg_stream.buffer;
  must(keep(&buffer, -1, &used, 0));
  jpeg_params.read_fn = serve;
  for (auto _ : state) {
    // Rewinds the input, so each iteration decodes the same scan from its first byte.
    coded_next = 0;
    jpeg_stream_start();
    // Entropy-coded data carries no length field, so no segment length may bound the reads here.
    jpeg_stream.segment_limit = STREAM_NO_SEGMENT_LIMIT;
    must(huff_bitreader_start_scan());
    for (int m = 0; m < mcus; ++m) {
      int block = 0;
      for (uint16_t c = 0; c < 3; ++c)
        for (int k = 0; k < jpeg_scan.blocks[c]; ++k, ++block) {
          JpegBlock& b = jpeg_mcu_blocks[block];
          const auto* dc = static_cast<const uint16_t*>(jpeg_component_table(1, c, 2));
          const auto* ac = static_cast<const uint16_t*>(jpeg_component_table(2, c, 2));
          // The fast decoder is chosen only when huff_block_in_buffer agrees; near the end of a
          // buffer the checked one can take over. Both report a status.
          if (huff_block_in_buffer()) must(huff_decode_block_fast(b, &jpeg_dc_pred[c], dc, ac));
          else must(huff_decode_block_checked(b, &jpeg_dc_pred[c], dc, ac));
          dct_dequantize_inverse(b, *static_cast<const QuantDecodeTable*>(jpeg_component_table(0, c, 2)));
        }
    }
    benchmark::DoNotOptimize(jpeg_mcu_blocks);
  }
  state.SetItemsProcessed(state.iterations() * width * height);
  state.counters["coded_bytes"] = static_cast<double>(coded.size());
  codec_reset();
}

BENCHMARK(BM_DecodeCore)->Name("DecodeCore/pixels")->Unit(benchmark::kMillisecond);

}  // namespace
