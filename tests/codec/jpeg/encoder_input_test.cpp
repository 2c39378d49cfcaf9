/*
 * Checks how pixels become the sample blocks that the JPEG encoder codes: the RGB to YCC tables,
 * the extraction of one MCU and the loading of a padded band. Tests set up global scan state, hand
 * over an array of row pointers, and read the result back from the globals jpeg_mcu_blocks or
 * jpeg_band_rows. Expected samples are mostly rebuilt from the tables, whose own entries are
 * pinned by literal numbers in a separate test. The scalar and AVX2 extractions are then compared
 * with each other over the same pixels.
 */
#include "codec/jpeg/encoder_input.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/codec/codec_fixture.h"

namespace {

class EncoderInput : public CodecFixture {
 protected:
  // Sets the scan state for a pixel format and sampling layout.
  void layout(uint16_t format, uint16_t layout_index) {
    uint16_t limit = 0;
    const PixelFormatDesc& f = pixel_formats[format];
    const SamplingLayout& l = sampling_layouts[layout_index];
    // A failed ASSERT leaves only this helper, so the calling test would run on with the earlier
    // scan state.
    ASSERT_EQ(jpeg_lookup_layout(1, f.components == 1 ? 1 : 0, f.bits, f.padding, 0, l.h, l.v, &limit), 0);
  }
  // Rows of a W x H MCU filled with one pixel.
  std::vector<uint8_t*> rows_of(std::vector<std::vector<uint8_t>>& storage, const std::vector<uint8_t>& pixel, int w,
                                int h) {
    storage.assign(h, {});
    std::vector<uint8_t*> rows;
    for (auto& r : storage) {
      for (int c = 0; c < w; ++c) r.insert(r.end(), pixel.begin(), pixel.end());
      // The pointer is taken once the row has its full length, since an insert may move the bytes.
      // Calling again with the same storage invalidates the pointers returned before.
      rows.push_back(r.data());
    }
    return rows;
  }
};

TEST(YccTables, ExactProductsOfTheCoefficients) {
  const YccTable &blue = rgb_to_ycc_tables[0], &green = rgb_to_ycc_tables[1], &red = rgb_to_ycc_tables[2];
  auto eq = [](const YccParts& p, int y, int cb, int cr) {
    return p.y == y && p.cb == cb && p.cr == cr && p.zero == 0;
  };
  EXPECT_TRUE(eq(green[255], 9542, -2695, -3402));
  EXPECT_TRUE(eq(green[0], -9617, 2716, 3429));
  for (const YccTable& t : rgb_to_ycc_tables) EXPECT_TRUE(eq(t[128], 0, 0, 0));
  // White would be 127 x 128 = 16256 without truncation; the three truncated parts add up to
  // 16255.
  EXPECT_EQ(blue[255].y + green[255].y + red[255].y, 1853 + 9542 + 4860);
  // Where a rounded double product would land on the integer and an exact one
  // lies just short of it.
  EXPECT_EQ(red[3].y, -4783);
  EXPECT_EQ(red[253].y, 4783);
  EXPECT_EQ(green[3].y, -9391);
  EXPECT_EQ(green[253].y, 9391);
  // One half is exact in binary, so 125 x 0.5 x 64 gives the full 4000, while 125 x 0.299 x 128 =
  // 4784 is cut to 4783 above.
  EXPECT_EQ(red[3].cr, -4000);
  EXPECT_EQ(red[253].cr, 4000);
  EXPECT_EQ(blue[0].cb, -4096);
}

TEST_F(EncoderInput, MidGreyIsZeroEverywhereAndWhiteIsBright) {
  std::vector<std::vector<uint8_t>> storage;
  for (uint16_t lay = 0; lay < 4; ++lay) {
    layout(2, lay);
    // 32 x 16 pixels cover the widest and the tallest MCU of the four layouts, so one set of rows
    // serves them all.
    auto rows = rows_of(storage, {128, 128, 128}, 32, 16);
    // The non-zero fill makes a block that the extraction skips fail the zero check.
    for (auto& b : jpeg_mcu_blocks) b.fill(99);
    ycc_extract_mcu(rows.data(), 3);
    const int blocks = jpeg_scan.blocks[0] + 2;
    for (int b = 0; b < blocks; ++b)
      for (int16_t v : jpeg_mcu_blocks[b]) EXPECT_EQ(v, 0) << lay << " block " << b;
  }
  layout(2, 1);
  auto rows = rows_of(storage, {255, 255, 255}, 8, 8);
  ycc_rgb_to_ycc_h1v1(rows.data());
  EXPECT_EQ(jpeg_mcu_blocks[0][0], 1853 + 9542 + 4860);
  // Small residues of the truncated parts: 2 x (4064 - 2695 - 1373) for Cb.
  EXPECT_EQ(jpeg_mcu_blocks[1][0], -8);
  EXPECT_EQ(jpeg_mcu_blocks[2][0], 2 * (rgb_to_ycc_tables[0][255].cr + rgb_to_ycc_tables[1][255].cr + 4064));
}

TEST_F(EncoderInput, FifteenBitAndOneBytePixels) {
  std::vector<std::vector<uint8_t>> storage;
  layout(1, 1);
  auto rows = rows_of(storage, {0xFF, 0x7F}, 8, 8);  // all channels 31, bit 15 clear
  ycc_rgb_to_ycc_h1v1(rows.data());
  // A 15-bit channel value of 31 is expected to read table entry 253, not 255, so full 15-bit
  // white is slightly darker than 24-bit white.
  const int y253 = rgb_to_ycc_tables[0][253].y + rgb_to_ycc_tables[1][253].y + rgb_to_ycc_tables[2][253].y;
  EXPECT_EQ(jpeg_mcu_blocks[0][63], y253);
  rows = rows_of(storage, {0xFF, 0xFF}, 8, 8);  // bit 15 is ignored
  ycc_rgb_to_ycc_h1v1(rows.data());
  EXPECT_EQ(jpeg_mcu_blocks[0][0], y253);
  // One-byte pixels given to a colour extraction read as B = G = R, no further.
  jpeg_scan.bytes_per_pixel = 1;
  rows = rows_of(storage, {200}, 16, 8);
  ycc_rgb_to_ycc_h2v1(rows.data());
  const int y200 = rgb_to_ycc_tables[0][200].y + rgb_to_ycc_tables[1][200].y + rgb_to_ycc_tables[2][200].y;
  // Entry 7 of the second luma block is pixel 15, the last byte of a 16-byte row.
  EXPECT_EQ(jpeg_mcu_blocks[1][7], y200);
  layout(0, 1);
  rows = rows_of(storage, {200}, 8, 8);
  ycc_extract_mcu(rows.data(), 1);
  // Grey needs no table: 72 x 128 = 9216 exactly, with no truncation.
  EXPECT_EQ(jpeg_mcu_blocks[0][9], (200 - 128) * 128);
}

TEST_F(EncoderInput, SubsampledChromaIsTheScaledAverage) {
  std::vector<std::vector<uint8_t>> storage(16);
  std::vector<uint8_t*> rows;
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 32; ++c) {
      // Neighbouring columns and rows differ, so a sample averaged from the wrong pixels gives
      // another sum.
      const uint8_t v = static_cast<uint8_t>((c % 2) ? 250 : 10);
      storage[r].insert(storage[r].end(), {v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(r * 8)});
    }
    rows.push_back(storage[r].data());
  }
  auto parts = [&](int r, int c) {
    const uint8_t* p = rows[r] + 3 * c;
    const YccParts &b = rgb_to_ycc_tables[0][p[0]], &g = rgb_to_ycc_tables[1][p[1]], &rd = rgb_to_ycc_tables[2][p[2]];
    // Two-pixel averages add the full chroma parts; four-pixel averages add halved ones, which
    // keeps the same scale. Each part is halved before the sum, and that order matters: 5 and 3
    // give 2 + 1 = 3, not 4.
    return std::array<int, 6>{b.cb + g.cb + rd.cb,
                              b.cr + g.cr + rd.cr,
                              (b.cb >> 1) + (g.cb >> 1) + (rd.cb >> 1),
                              (b.cr >> 1) + (g.cr >> 1) + (rd.cr >> 1),
                              b.y + g.y + rd.y,
                              0};
  };
  layout(2, 0);
  ycc_rgb_to_ycc_h2v1(rows.data());
  // Two luma blocks come first, so block 2 is Cb; its column 5 covers pixels 10 and 11.
  EXPECT_EQ(jpeg_mcu_blocks[2][8 * 3 + 5], static_cast<int16_t>(parts(3, 10)[0] + parts(3, 11)[0]));
  EXPECT_EQ(jpeg_mcu_blocks[1][8 * 3 + 1], parts(3, 9)[4]);
  layout(2, 2);
  ycc_rgb_to_ycc_h2v2(rows.data());
  int cr = 0;
  for (int r : {6, 7})
    for (int c : {4, 5}) cr += parts(r, c)[3];
  // After four luma blocks and Cb, block 5 is Cr; row 3, column 2 covers rows 6 and 7, columns 4
  // and 5.
  EXPECT_EQ(jpeg_mcu_blocks[5][8 * 3 + 2], cr);
  EXPECT_EQ(jpeg_mcu_blocks[3][8 * 7 + 7], parts(15, 15)[4]);
  layout(2, 3);
  ycc_extract_mcu(rows.data(), 3);
  int cb = 0;
  for (int c = 20; c < 24; ++c) cb += parts(2, c)[2];
  // Column 5 of a 4:1 chroma row covers pixels 20 to 23.
  EXPECT_EQ(jpeg_mcu_blocks[4][8 * 2 + 5], cb);
  EXPECT_EQ(jpeg_mcu_blocks[3][8 * 2 + 7], parts(2, 31)[4]);
}

// The AVX2 extractions give the scalar samples for every layout and pixel size:
// first every value of every byte (every word for 15-bit pixels), then random
// pixels and pixels of only 0 and 255 bytes (the largest sums).
TEST_F(EncoderInput, VectorExtractionsMatchScalar) {
  ycc_set_vector_extraction(true);
  // The setter returns the previous setting, so the second call tells whether the first one took
  // effect.
  if (!ycc_set_vector_extraction(true)) GTEST_SKIP() << "no AVX2";
  using Extraction = void (*)(McuRows);
  struct Case {
    const char* name;
    Extraction extract;
    int width, height;
  };
  const Case cases[] = {{"grey", ycc_grey_to_block, 8, 8},
                        {"h1v1", ycc_rgb_to_ycc_h1v1, 8, 8},
                        {"h2v1", ycc_rgb_to_ycc_h2v1, 16, 8},
                        {"h2v2", ycc_rgb_to_ycc_h2v2, 16, 16},
                        {"h4v1", ycc_rgb_to_ycc_h4v1, 32, 8}};
  std::mt19937 rng(9);
  for (const Case& c : cases) {
    for (int bytes = 1; bytes <= 4; ++bytes) {
      if (c.extract == ycc_grey_to_block && bytes > 1) continue;
      SCOPED_TRACE(std::string(c.name) + " bytes " + std::to_string(bytes));
      jpeg_scan.bytes_per_pixel = static_cast<uint16_t>(bytes);
      const int pixels = c.width * c.height;
      // Pixel counts of 64, 128 and 256 divide both ranges exactly, so the sweep misses no value.
      const int sweep_rounds = (bytes == 2 ? 65536 : 256) / pixels;
      // Rows of exactly one MCU width, so that a read past the MCU shows up
      // under the address sanitizer.
      std::vector<std::vector<uint8_t>> storage(c.height, std::vector<uint8_t>(c.width * bytes));
      std::vector<uint8_t*> rows;
      for (auto& r : storage) rows.push_back(r.data());
      for (int round = 0; round < sweep_rounds + 300; ++round) {
        for (int n = 0; n < pixels; ++n) {
          uint8_t* px = storage[n / c.width].data() + bytes * (n % c.width);
          const int seq = round * pixels + n;
          for (int b = 0; b < bytes; ++b) {
            uint8_t v = static_cast<uint8_t>(rng());
            // Two-byte pixels take the low, then the high byte of the counter. Other sizes shift
            // each byte by 85 so that channels differ: 200 gives 200, 29, 114.
            if (round < sweep_rounds) v = static_cast<uint8_t>(bytes == 2 ? seq >> (8 * b) : seq + 85 * b);
            else if (round % 3 == 0) v = (v & 1) ? 255 : 0;
            px[b] = v;
          }
        }
        // Both runs start from the same fill and return a copy of all blocks, so a stray or
        // missing write also shows as a difference. The previous setting is put back after each
        // run.
        const auto run = [&](bool vector) {
          for (auto& block : jpeg_mcu_blocks) block.fill(0x5A5A);
          const bool was = ycc_set_vector_extraction(vector);
          c.extract(rows.data());
          ycc_set_vector_extraction(was);
          return jpeg_mcu_blocks;
        };
        const auto scalar = run(false), vector = run(true);
        ASSERT_EQ(scalar, vector) << "round " << round;
      }
    }
  }
}

TEST_F(EncoderInput, EdgeMcusArePaddedWithTheirLastPixelAndRow) {
  layout(2, 0);
  std::vector<std::vector<uint8_t>> storage(3, std::vector<uint8_t>(6));
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 6; ++i) storage[r][i] = static_cast<uint8_t>(r * 10 + i);
  std::vector<uint8_t*> rows = {storage[0].data(), storage[1].data(), storage[2].data()};
  layout(2, 2);  // 16 x 16 MCU, 3 rows of 2 pixels
  ycc_load_band(rows.data(), 2, 3);
  for (int r = 0; r < 16; ++r) {
    const int src = std::min(r, 2);
    for (int c = 0; c < 16; ++c) {
      const int from = std::min(c, 1);
      // Row 9, column 5 lies outside the image and takes row 2, pixel 1: bytes 23, 24, 25.
      for (int b = 0; b < 3; ++b) EXPECT_EQ(jpeg_band_rows[r][3 * c + b], src * 10 + 3 * from + b) << r << "," << c;
    }
  }
  layout(0, 1);
  std::vector<uint8_t> grey = {7, 9};
  uint8_t* grey_row = grey.data();
  ycc_load_band(&grey_row, 2, 1);
  // The far corner of the block repeats the last pixel of the only row.
  EXPECT_EQ(jpeg_band_rows[7][7], 9);
  layout(3, 1);
  // With no columns there is no last pixel to repeat, so the band is filled with 128, the value
  // whose table entries are all zero.
  ycc_load_band(rows.data(), 0, 3);  // wholly outside the image
  for (int r = 0; r < 8; ++r)
    for (int i = 0; i < 32; ++i) EXPECT_EQ(jpeg_band_rows[r][i], 0x80);
}

}  // namespace
