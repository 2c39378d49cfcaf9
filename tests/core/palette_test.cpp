/*
 * Checks small helpers for palettes, colour conversion, file names and scaled decoding against
 * fixed values. The scaling tests share the global decode_scale tables: scale_tables_init fills
 * them, and they must hold the wanted ratio before scale_block_counts is called.
 */
#include "core/palette.h"

#include <gtest/gtest.h>

#include "core/decode_scale.h"
#include "core/file_name.h"

#include <array>
#include <numeric>
#include <string>

TEST(Palette, RgbOrderAndGreyTest) {
  const uint8_t palette[] = {1, 2, 3, 9, 9, 9};
  uint8_t out[3];
  palette_get_rgb(palette, 0, out, 1);
  EXPECT_EQ(std::string(out, out + 3), std::string("\1\2\3"));
  palette_get_rgb(palette, 0, out, 0);
  EXPECT_EQ(std::string(out, out + 3), std::string("\3\2\1"));
  // The last argument is a number of entries, so zero entries count as grey although the first
  // entry is 1, 2, 3.
  EXPECT_TRUE(palette_is_grey(palette, 0));
  EXPECT_TRUE(palette_is_grey(palette + 3, 1));
  EXPECT_FALSE(palette_is_grey(palette, 2));
}

TEST(Palette, HsvPair) {
  int h, s, v, r, g, b;
  pixel_hsv_to_rgb(&r, &g, &b, 0, 0, 1000);
  EXPECT_EQ((std::array{r, g, b}), (std::array{255, 255, 255}));
  pixel_rgb_to_hsv(255, 0, 0, &h, &s, &v);
  // Saturation and value run to 1000, and pure red comes back with hue 360, not 0, so the reverse
  // conversion has to accept 360.
  EXPECT_EQ((std::array{h, s, v}), (std::array{360, 1000, 1000}));
  pixel_hsv_to_rgb(&r, &g, &b, h, s, v);
  EXPECT_EQ((std::array{r, g, b}), (std::array{255, 0, 0}));
  // Black has a largest channel of 0, which must not become a divisor for the saturation.
  pixel_rgb_to_hsv(0, 0, 0, &h, &s, &v);
  EXPECT_EQ((std::array{h, s, v}), (std::array{0, 0, 0}));
  pixel_rgb_to_hsv(0, 255, 0, &h, &s, &v);
  EXPECT_EQ(h, 120);
  pixel_hsv_to_rgb(&r, &g, &b, h, s, v);
  EXPECT_EQ((std::array{r, g, b}), (std::array{0, 255, 0}));
}

TEST(FileBaseName, SplitsAtEverySeparatorAndNeverOverflows) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\PICS\\CAT.TGA", "CAT.TGA"},
      {"A:CAT.TGA", "CAT.TGA"},
      {"CAT.TGA", "CAT.TGA"},
      {"pics/dog.bmp", "dog.bmp"},
      {"MY CAT.TGA", " CAT.TGA"},
      {"/a/LONGFILENAME.TIFF", "LONGFILENAME"},
      {"", ""},
  };
  for (auto [path, name] : cases) {
    char out[kFileNameField + 4];
    // The filler shows overruns: the long name is cut to 12 characters and the byte just past the
    // field must still be '#'.
    std::fill(std::begin(out), std::end(out), '#');
    file_base_name(path, out);
    EXPECT_STREQ(out, name) << path;
    EXPECT_EQ(out[kFileNameField], '#') << path;
  }
}

TEST(DecodeScale, StepTables) {
  uint8_t table[256];
  auto marks = [&] { return std::accumulate(table, table + 256, 0); };
  scale_build_step_table(0, table);
  EXPECT_EQ(marks(), 0);
  scale_build_step_table(1, table);
  EXPECT_EQ(marks(), 1);
  EXPECT_EQ(table[0], 1);
  scale_build_step_table(255, table);
  EXPECT_EQ(marks(), 255);
  scale_build_step_table(128, table);
  EXPECT_EQ(marks(), 128);
  // 128 marks over 256 slots fall on every second slot, starting with slot 0.
  EXPECT_EQ(table[2], 1);
  EXPECT_EQ(table[1], 0);
}

TEST(DecodeScale, AxisRatios) {
  auto total_marks = [](const uint8_t* t) { return std::accumulate(t, t + 256, 0); };
  scale_tables_init(300, 200, 300, 200);
  EXPECT_EQ(decode_scale.step_x, 1);
  EXPECT_EQ(total_marks(decode_scale.dist_x), 0);
  scale_tables_init(1024, 960, 512, 480);
  // 1024 to 512 leaves half a pixel per source pixel: a whole step of 0 and a fraction of 128 out
  // of 256.
  EXPECT_EQ(decode_scale.step_x, 0);
  EXPECT_EQ(total_marks(decode_scale.dist_x), 128);
  EXPECT_EQ(total_marks(decode_scale.dist_y), 128);
  scale_tables_init(0, 0, 512, 480);  // no division by zero
  EXPECT_EQ(decode_scale.step_x, 1);
  EXPECT_EQ(decode_scale.step_y, 1);
  EXPECT_EQ(total_marks(decode_scale.dist_x) + total_marks(decode_scale.dist_y), 0);

  // The zero-size call above replaced the tables, so the half ratio has to be set again.
  scale_tables_init(1024, 960, 512, 480);
  uint16_t counts[2 * 4];
  scale_block_counts(counts, 4, 2, 0, 0);
  int sum = 0;
  for (uint16_t c : counts) sum += c;
  EXPECT_EQ(sum, 2);  // one in two columns, one in two rows survive
}
