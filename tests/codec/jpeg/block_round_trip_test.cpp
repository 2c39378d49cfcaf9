// Pixels through extraction, DCT, quantisation, Huffman coding and the bit
// writer, then back through the bit reader, decoding, dequantisation and the
// inverse DCT: for every pixel format and sampling layout.
#include <gtest/gtest.h>

#include <random>

#include "codec/codec.h"
#include "tests/codec/codec_fixture.h"

namespace {

// One run: format and layout are indexes into pixel_formats and sampling_layouts.
struct Combo {
  uint16_t format;
  uint16_t layout;
  uint16_t components;  // coded
};

// GoogleTest finds this by argument type and prints it on failure in place of raw bytes.
void PrintTo(const Combo& c, std::ostream* os) {
  *os << "format " << c.format << " layout " << c.layout << " components " << c.components;
}

class BlockRoundTrip : public CodecFixture, public ::testing::WithParamInterface<Combo> {
 protected:
  // Sets up the global codec state for one run. The layout lookup fills jpeg_scan, and the table
  // pointers go into jpeg_scan_params. The table builds come last, as they are given only a mode
  // and a kind and depend on what is already stored.
  void prepare(const Combo& c, uint16_t qfactor) {
    const PixelFormatDesc& f = pixel_formats[c.format];
    const SamplingLayout& l = sampling_layouts[c.layout];
    uint16_t limit = 0;
    ASSERT_EQ(jpeg_lookup_layout(1, c.components == 1 ? 1 : 0, f.bits, f.padding, 0, l.h, l.v, &limit), 0);
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(codec_scale_quant_table(component_sets[0].quant[i], qfactor, qtables_[i].data()), 0);
      jpeg_scan_params.quant[i] = qtables_[i].data();
    }
    jpeg_scan_params.dc = component_sets[0].dc;
    jpeg_scan_params.ac = component_sets[0].ac;
    for (uint16_t mode : {CODEC_MODE_COMPRESS, CODEC_MODE_DECOMPRESS})
      for (uint16_t kind : {TABLE_QUANT, TABLE_DC, TABLE_AC}) ASSERT_EQ(jpeg_build_coding_tables(mode, kind), 0);
  }
  // A member, not a local of prepare, because jpeg_scan_params.quant keeps raw pointers into it
  // for the whole test.
  std::array<std::array<uint8_t, 64>, 3> qtables_{};
};

// A smooth colour picture with some texture, in the run's pixel format.
std::vector<std::vector<uint8_t>> picture(uint16_t format, int w, int h, uint32_t seed) {
  // A fixed seed gives the same picture on each run, so a failure can be repeated.
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> noise(-6, 6);
  std::vector<std::vector<uint8_t>> rows(h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int r = std::clamp(60 + 5 * x + noise(rng), 0, 255), g = std::clamp(200 - 3 * y + noise(rng), 0, 255);
      const int b = std::clamp(90 + 2 * (x + y) + noise(rng), 0, 255);
      auto& row = rows[y];
      switch (format) {
        case 0: row.push_back(static_cast<uint8_t>(g)); break;
        case 1: {
          // Five bits a channel, blue lowest: r 60, g 200, b 90 become 7, 25 and 11, which pack to
          // 0x1F2B and are stored as 2B 1F.
          const int word = (b >> 3) | ((g >> 3) << 5) | ((r >> 3) << 10);
          row.insert(row.end(), {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)});
          break;
        }
        case 2:
          row.insert(row.end(), {static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r)});
          break;
        default:
          row.insert(row.end(), {static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r), 0x77});
          break;
      }
    }
  return rows;
}

// Entropy coding loses nothing, so coefficients must come back identical. The DCT and quantisation
// do lose precision, so samples need only be close; Qfactor 1 keeps the quantiser steps small.
TEST_P(BlockRoundTrip, CoefficientsExactSamplesClose) {
  const Combo c = GetParam();
  prepare(c, 1);
  const int W = jpeg_scan.mcu_width, H = jpeg_scan.mcu_height;
  MemoryOutput::start(37);
  jpeg_params.write_fn = MemoryOutput::write;
  jpeg_stream_start();
  jpeg_bits.writer.stuff_ff = 1;
  ASSERT_EQ(huff_bitwriter_init(), 0);
  jpeg_reset_dc_predictors();

  // Both are indexed by MCU, then by a block number that runs on across the components.
  std::vector<std::vector<JpegBlock>> samples, coefficients;
  // Four MCUs: two complete, one cut at the right and bottom edge, one outside the image.
  const std::array<std::pair<int, int>, 4> valid = {{{W, H}, {W, H}, {W / 2 + 1, 3}, {0, 0}}};
  for (size_t m = 0; m < valid.size(); ++m) {
    auto pix = picture(c.format, W, H, static_cast<uint32_t>(m + 17 * c.layout));
    std::vector<uint8_t*> rows;
    for (auto& r : pix) rows.push_back(r.data());
    McuRows source = rows.data();
    // A complete MCU is extracted straight from the picture's rows. A cut or empty one goes
    // through ycc_load_band with its valid size, and extraction then reads the band's rows. With
    // 16 by 8 MCUs the cut one has 9 columns and 3 rows.
    if (valid[m].first != W || valid[m].second != H) {
      ycc_load_band(rows.data(), static_cast<uint16_t>(valid[m].first), static_cast<uint16_t>(valid[m].second));
      source = jpeg_band_row_ptrs.data();
    }
    ycc_extract_mcu(source, c.components);
    samples.emplace_back();
    coefficients.emplace_back();
    // Does not restart with each component: with blocks 4, 1, 1 the first component has 0 to 3,
    // the others 4 and 5.
    int block = 0;
    for (uint16_t comp = 0; comp < c.components; ++comp)
      for (uint16_t k = 0; k < jpeg_scan.blocks[comp]; ++k, ++block) {
        JpegBlock& b = jpeg_mcu_blocks[block];
        // The transform works in place, so the samples are copied before it and the coefficients
        // after it.
        samples.back().push_back(b);
        dct_forward_quantize(b, *static_cast<const QuantEncodeTable*>(jpeg_component_table(TABLE_QUANT, comp, 1)));
        coefficients.back().push_back(b);
        ASSERT_EQ(huff_encode_block_checked(b, &jpeg_dc_pred[comp],
                                            *static_cast<const HuffEncodeDc*>(jpeg_component_table(TABLE_DC, comp, 1)),
                                            *static_cast<const HuffEncodeAc*>(jpeg_component_table(TABLE_AC, comp, 1))),
                  0);
      }
  }
  ASSERT_EQ(huff_bitwriter_flush(), 0);
  // Flushing leaves the last bytes in the stream buffer, so they are written by hand: a buffer of
  // 100 with 40 left holds 60.
  uint16_t used = static_cast<uint16_t>(jpeg_stream.buffer_length - jpeg_stream.bytes_left);
  uint8_t* buffer = jpeg_stream.buffer;
  EXPECT_EQ(MemoryOutput::write(&buffer, -1, &used, 0), 0);

  MemoryInput::start(MemoryOutput::written, 29);
  jpeg_params.read_fn = MemoryInput::read;
  jpeg_stream_start();
  // The input is bare scan data with no segment length in front, so no limit applies.
  jpeg_stream.segment_limit = STREAM_NO_SEGMENT_LIMIT;
  ASSERT_EQ(huff_bitreader_start_scan(), 0);
  int worst = 0;
  for (size_t m = 0; m < valid.size(); ++m) {
    size_t block = 0;
    for (uint16_t comp = 0; comp < c.components; ++comp)
      for (uint16_t k = 0; k < jpeg_scan.blocks[comp]; ++k, ++block) {
        JpegBlock b;
        ASSERT_EQ(huff_decode_block_checked(b, &jpeg_dc_pred[comp],
                                            static_cast<const uint16_t*>(jpeg_component_table(TABLE_DC, comp, 2)),
                                            static_cast<const uint16_t*>(jpeg_component_table(TABLE_AC, comp, 2))),
                  0);
        // Stops at the first mismatch, since a wrong DC value or bit position would spoil the
        // blocks after it as well.
        ASSERT_EQ(b, coefficients[m][block]) << "MCU " << m << " block " << block;
        dct_dequantize_inverse(b, *static_cast<const QuantDecodeTable*>(jpeg_component_table(TABLE_QUANT, comp, 2)));
        for (int i = 0; i < 64; ++i) {
          // Extracted samples carry a scale of 128 and the inverse DCT's output one of 256.
          // Dividing brings both to pixel levels: 1280 is 10, 2816 is 11, a difference of 1.
          const double in = samples[m][block][i] / 128.0, out = b[i] / 256.0;
          worst = std::max(worst, static_cast<int>(std::lround(std::abs(in - out))));
        }
      }
  }
  EXPECT_LE(worst, 4);
}

// Four formats by four layouts with three components, plus one single-component run: 17 in all.
const Combo kCombos[] = {{0, 1, 1}, {0, 0, 3}, {0, 1, 3}, {0, 2, 3}, {0, 3, 3}, {1, 0, 3},
                         {1, 1, 3}, {1, 2, 3}, {1, 3, 3}, {2, 0, 3}, {2, 1, 3}, {2, 2, 3},
                         {2, 3, 3}, {3, 0, 3}, {3, 1, 3}, {3, 2, 3}, {3, 3, 3}};

// The layout names must stay in the order of sampling_layouts. The Grey suffix keeps {0, 1, 1}
// apart from {0, 1, 3}, as GoogleTest needs unique names.
std::string combo_name(const ::testing::TestParamInfo<Combo>& i) {
  static const char* layouts[] = {"H2V1", "H1V1", "H2V2", "H4V1"};
  return "Format" + std::to_string(i.param.format) + layouts[i.param.layout] + (i.param.components == 1 ? "Grey" : "");
}

INSTANTIATE_TEST_SUITE_P(EveryFormatAndLayout, BlockRoundTrip, ::testing::ValuesIn(kCombos), combo_name);

}  // namespace
