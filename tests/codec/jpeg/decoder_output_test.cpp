// Decoder output: the conversion tables, saturation for any overshoot, the
// pixel layouts and the strip copy.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "codec/codec.h"
#include "codec/jpeg/decode_target.h"

namespace {

class DecoderOutput : public ::testing::Test {
 protected:
  void SetUp() override { codec_reset(); }
  // An H1V1 MCU of one colour: Y, Cb, Cr block values.
  void fill(int16_t y, int16_t cb, int16_t cr) {
    jpeg_mcu_blocks[0].fill(y);
    jpeg_mcu_blocks[1].fill(cb);
    jpeg_mcu_blocks[2].fill(cr);
    jpeg_scan.blocks = {1, 1, 1, 0};
    jpeg_scan.mcu_width = jpeg_scan.mcu_height = 8;
  }
  std::array<uint8_t, 3> first_pixel(uint16_t bytes) {
    jpeg_scan.bytes_per_pixel = bytes;
    rows_.fill({});
    for (int r = 0; r < 8; ++r) ptrs_[r] = rows_[r].data();
    ycc_convert_h1v1(ptrs_.data());
    return {rows_[0][0], rows_[0][1], rows_[0][2]};
  }
  std::array<std::array<uint8_t, 32>, 8> rows_{};
  std::array<uint8_t*, 8> ptrs_{};
};

TEST_F(DecoderOutput, TablesHoldTheTruncatedProducts) {
  EXPECT_EQ(ycc_to_rgb_tables[0][1].first, 120);
  EXPECT_EQ(ycc_to_rgb_tables[0][1].second, 53);
  EXPECT_EQ(ycc_to_rgb_tables[1][100].first, -2285);
  EXPECT_EQ(ycc_to_rgb_tables[1][100].second, 4550);
  // Negative indexes sit at i + 1024.
  EXPECT_EQ(ycc_to_rgb_tables[1][1023].first, 22);
}

// Every entry against trunc(offset + c x 32 x i) formed in 128-bit integers
// from the coefficient's exact binary value c = f x 2^e.
TEST_F(DecoderOutput, EveryEntryIsTheExactTruncatedProduct) {
  struct Column {
    int table;
    bool second;
    double c;
    int offset;
  };
  const Column columns[] = {{0, false, 1.77, 64}, {0, true, -0.3437, 64}, {1, false, -0.7143, 0}, {1, true, 1.402, 64}};
  for (const Column& col : columns) {
    int e = 0;
    const auto m = static_cast<__int128>(std::ldexp(std::frexp(col.c, &e), 53));  // c = m x 2^(e - 53)
    const __int128 denominator = __int128{1} << (53 - e);
    for (int index = 0; index < 1024; ++index) {
      const int i = index < 512 ? index : index - 1024;
      const auto exact = static_cast<int>((col.offset * denominator + m * 32 * i) / denominator);
      const YccToRgbEntry& entry = ycc_to_rgb_tables[col.table][index];
      ASSERT_EQ(col.second ? entry.second : entry.first, exact) << "column " << col.c << " i " << i;
    }
  }
  // The red part where a rounded double product lands on the integer: 1.402
  // lies just below its decimal value, so 64 + 44.864 x 125 stays short of 5672.
  for (int i : {125, 250, 375, 500}) {
    EXPECT_EQ(ycc_to_rgb_tables[1][i].second, 64 + 5608 * i / 125 - 1) << i;
    EXPECT_EQ(ycc_to_rgb_tables[1][1024 - i].second, 64 - 5608 * i / 125 + 1) << -i;
  }
}

TEST_F(DecoderOutput, SaturatesForAnyOvershoot) {
  struct Case {
    int16_t y, cb, cr;
    std::array<uint8_t, 3> bgr;
  };
  const Case cases[] = {
      {0, 0, 0, {128, 128, 128}},
      {32767, 0, 0, {255, 255, 255}},
      {-32768, 0, 0, {0, 0, 0}},
      // Far beyond 255 in blue: a 16-bit sum would wrap into "negative".
      {32767, 32767, 0, {255, 212, 255}},
      // Far below 0 in blue: a 16-bit sum would read as "above 255".
      {-32768, -32768, 0, {0, 44, 0}},
      {-32768, 0, 32767, {0, 0, 179}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << " " << c.cb << " " << c.cr);
    fill(c.y, c.cb, c.cr);
    EXPECT_EQ(first_pixel(3), c.bgr);
  }
  EXPECT_EQ(ycc_saturate(0x8000), 255);
  EXPECT_EQ(ycc_saturate(0xBFFF), 255);
  EXPECT_EQ(ycc_saturate(-1), 0);
  EXPECT_EQ(ycc_saturate(0x7FFF), 255);
  EXPECT_EQ(ycc_saturate(0x4000), 128);
}

TEST_F(DecoderOutput, PixelLayoutsAndByteOrder) {
  // Pure red: Y 76.2, Cb -43, Cr 127.5 scaled as the decoder sees them.
  fill(static_cast<int16_t>((76 - 128) * 256), static_cast<int16_t>(-43 * 256), static_cast<int16_t>(127 * 256));
  const auto bgr = first_pixel(3);
  EXPECT_EQ(bgr[2], 254);
  EXPECT_LE(bgr[0], 2);
  first_pixel(2);
  EXPECT_EQ(rows_[0][0] | rows_[0][1] << 8, 0x7C00);
  decode_target.rgb = true;
  EXPECT_EQ(first_pixel(3)[0], 254);
  decode_target.rgb = false;
  jpeg_scan.bytes_per_pixel = 4;
  for (auto& r : rows_) r.fill(0x5A);
  ycc_convert_h1v1(ptrs_.data());
  for (int x = 0; x < 8; ++x) EXPECT_EQ(rows_[3][4 * x + 3], 0x5A) << x;
}

// The vector converters must give the scalar bytes for any block values, in
// every layout and byte order.
TEST_F(DecoderOutput, VectorConvertersMatchScalar) {
  using Converter = void (*)(McuOutRows);
  struct Case {
    const char* name;
    Converter convert;
    int width, height;
    bool rgb;
  };
  const Case cases[] = {
      {"h1v1 bgr", ycc_convert_h1v1, 8, 8, false},       {"h1v1 rgb", ycc_convert_h1v1, 8, 8, true},
      {"h2v1 bgr", ycc_convert_h2v1, 16, 8, false},      {"h2v1 rgb", ycc_convert_h2v1, 16, 8, true},
      {"h2v2 bgr", ycc_convert_h2v2_bgr, 16, 16, false}, {"h2v2 rgb", ycc_convert_h2v2_rgb, 16, 16, true},
      {"h4v1 bgr", ycc_convert_h4v1_bgr, 32, 8, false},  {"h4v1 rgb", ycc_convert_h4v1_rgb, 32, 8, true},
  };
  uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  jpeg_scan.bytes_per_pixel = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    decode_target.rgb = c.rgb;
    for (int round = 0; round < 66; ++round) {
      // First every chroma index -512..511 in every block, then random values
      // over the full 16-bit range, some rounds near the saturation edges.
      for (auto& block : jpeg_mcu_blocks)
        for (int n = 0; n < 64; ++n) {
          const int sweep = (((round * 64 + n) & 1023) - 512) * 64 + static_cast<int>(next() >> 26);
          block[n] = static_cast<int16_t>(round < 16 ? sweep : round % 5 == 0 ? 0x7F00 + (next() >> 24) : next() >> 16);
        }
      std::vector<uint8_t> scalar(16 * 96, 0xA5), vector(16 * 96, 0xA5);
      std::array<uint8_t*, 16> rows{};
      const auto run = [&](std::vector<uint8_t>& out, bool use_vector) {
        for (int r = 0; r < 16; ++r) rows[r] = out.data() + 96 * r;
        const bool was = ycc_set_vector_conversion(use_vector);
        c.convert(rows.data());
        ycc_set_vector_conversion(was);
      };
      run(scalar, false);
      run(vector, true);
      ASSERT_EQ(scalar, vector) << "round " << round;
    }
  }
  decode_target.rgb = false;
}

TEST_F(DecoderOutput, StripCopyTakesTheRectangle) {
  jpeg_scan.bytes_per_pixel = 2;
  for (int r = 0; r < JPEG_BAND_ROWS; ++r)
    for (int b = 0; b < JPEG_BAND_ROW_BYTES; ++b) jpeg_band_rows[r][b] = static_cast<uint8_t>(r * 16 + b);
  std::array<std::array<uint8_t, 8>, 2> out{};
  std::array<uint8_t*, 2> ptrs = {out[0].data(), out[1].data()};
  ycc_copy_strip_to_lines(ptrs.data(), StripRect{3, 5, 5, 6});
  EXPECT_EQ(out[0][0], 5 * 16 + 6);
  EXPECT_EQ(out[1][5], 6 * 16 + 11);
  EXPECT_EQ(out[0][6], 0);
}

}  // namespace
