/*
 * Follows the path from true-colour pixels to palette indices. Pixels become 15-bit keys, keys are
 * counted in a histogram, the histogram is reduced to a palette, and pixels are then matched to
 * the nearest entry. The mapping half works on a shared sorted table, reduce_lookup, so
 * optimize_build_key_table has to run for a palette before any lookup in it. Error spreading for
 * dithering is checked last.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/color_key.h"
#include "core/color_mapping.h"
#include "core/palette_choice.h"

namespace {

TEST(ColorKey, InterleavesTheTopFiveBitsRedFirst) {
  // Each 5-bit value has its bits spread three apart. Red 5, binary 101, lands on bits 2 and 8: 4
  // + 256 = 260. Green sits one bit lower and blue two, so the three never overlap.
  EXPECT_EQ(std::vector<uint16_t>(optimize_key_spread_r.begin(), optimize_key_spread_r.begin() + 6),
            (std::vector<uint16_t>{0, 4, 32, 36, 256, 260}));
  EXPECT_EQ(optimize_key_spread_g[4], 128);
  EXPECT_EQ(optimize_key_spread_b[3], 9);
  EXPECT_EQ(color_key(0x80, 0, 0), 1 << 14);
  EXPECT_EQ(color_key(0, 0, 0x08), 1);
  for (int r : {0, 8, 200, 255}) {
    uint8_t rr, gg, bb;
    optimize_key_to_rgb(color_key(static_cast<uint8_t>(r), 77, 255), &rr, &gg, &bb);
    // The key drops the low three bits, and they come back as zeros: 77 returns as 72.
    EXPECT_EQ(rr, r & 0xF8);
    EXPECT_EQ(gg, 77 & 0xF8);
    EXPECT_EQ(bb, 0xF8);
  }
}

TEST(ColorKey, SixteenBitOrdersReadTheSameColour) {
  // The low byte comes first, so these two are the words 0x001F and 0x7C00. Red 31 expands to 31 *
  // 8 = 248.
  const uint8_t rgb_first[] = {0x1F, 0x00};  // red 31 in bits 0-4
  const uint8_t bgr_first[] = {0x00, 0x7C};  // red 31 in bits 10-14
  PixelRgb a = pixel_color(rgb_first, 16, 0), b = pixel_color(bgr_first, 16, 1);
  EXPECT_EQ((std::array{a.r, a.g, a.b}), (std::array{248, 0, 0}));
  EXPECT_EQ((std::array{b.r, b.g, b.b}), (std::array{248, 0, 0}));
}

std::vector<uint16_t> histogram_of(const std::vector<std::array<uint8_t, 3>>& pixels) {
  std::vector<uint16_t> h(kHistogramCells, 0);
  std::vector<uint8_t> row;
  for (const auto& p : pixels) row.insert(row.end(), p.begin(), p.end());
  optimize_histogram_add_row(row.data(), static_cast<uint32_t>(pixels.size()), 24, h.data(), 0, 0);
  return h;
}

TEST(PaletteChoice, HistogramCellsSaturate) {
  std::vector<uint16_t> h(kHistogramCells, 0);
  // 70000 equal pixels exceed a 16-bit cell; a wrapping count would show 4464.
  std::vector<uint8_t> row(3 * 70000, 9);
  optimize_histogram_add_row(row.data(), 70000, 24, h.data(), 0, 0);
  EXPECT_EQ(h[color_key(9, 9, 9)], 65535);
  optimize_histogram_add_row(row.data(), 10, 8, h.data(), 0, 0);  // other depths add nothing
  EXPECT_EQ(h[0], 0);
}

TEST(PaletteChoice, OneColourGivesOneEntry) {
  auto h = histogram_of({{100, 150, 200}, {100, 150, 200}});
  uint8_t palette[768] = {};
  EXPECT_EQ(optimize_reduce_histogram(0, h.data(), kHistogramCells, palette, 256, REDUCE_VARIANT_RGB), 1);
  EXPECT_EQ((std::array{palette[0], palette[1], palette[2]}), (std::array<uint8_t, 3>{96, 144, 200}));
}

TEST(PaletteChoice, TwoFarColoursAreFilledByHalving) {
  auto h = histogram_of({{0, 0, 0}, {248, 248, 248}});
  uint8_t palette[768] = {};
  int count = optimize_reduce_histogram(0, h.data(), kHistogramCells, palette, 256, REDUCE_VARIANT_RGB);
  EXPECT_GT(count, 2);
  EXPECT_LE(count, 256);
  // Neighbours differ by less than 2 in total, or the palette is full.
  int widest = 0;
  for (int j = 0; j + 1 < count; ++j) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d += std::abs(palette[3 * j + c] - palette[3 * j + 3 + c]);
    widest = std::max(widest, d);
  }
  // From black to white the channels differ by 744 in total. 255 gaps of at most 1 cannot cover
  // that, so with those two colours at the ends it is the full palette that satisfies this.
  EXPECT_TRUE(count == 256 || widest < 2);
  EXPECT_EQ(palette[0], 0);
  EXPECT_EQ(palette[3 * (count - 1)], 248);
}

TEST(PaletteChoice, FewPixelsGiveOneEntryPerDistinctKey) {
  std::vector<std::array<uint8_t, 3>> pixels;
  // Red climbs in steps of 6 up to 234, so each of the top-five-bit values 0 to 29 occurs: 40
  // pixels give 30 keys. Passing exactly that number as the limit leaves no room for filled-in
  // entries.
  for (int i = 0; i < 40; ++i) pixels.push_back({static_cast<uint8_t>(i * 6), 0, 0});
  auto h = histogram_of(pixels);
  std::set<uint16_t> keys;
  for (const auto& p : pixels) keys.insert(color_key(p[0], p[1], p[2]));
  uint8_t palette[768] = {};
  int runs = optimize_reduce_histogram(0, h.data(), kHistogramCells, palette, static_cast<int>(keys.size()),
                                       REDUCE_VARIANT_RGB);
  EXPECT_EQ(runs, static_cast<int>(keys.size()));
}

TEST(PaletteChoice, LargeImagesStillGetARealPalette) {
  // A threshold of 65536 or more once let the first run swallow every key.
  std::vector<uint16_t> h(kHistogramCells, 0);
  for (uint32_t k = 0; k < kHistogramCells; k += 3) h[k] = 60000;
  uint32_t pixels = 0;
  for (uint16_t c : h) pixels += c;
  uint8_t palette[768] = {};
  // The first argument is the average number of pixels per entry for 256 entries. With a third of
  // the cells at 60000 it is far above 65535, more than one cell can count.
  int count = optimize_reduce_histogram(pixels >> 8, h.data(), kHistogramCells, palette, 256, REDUCE_VARIANT_RGB);
  EXPECT_EQ(count, 256);
  std::set<std::array<uint8_t, 3>> distinct;
  for (int i = 0; i < count; ++i) distinct.insert({palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]});
  // The count alone would also pass if entries were repeated, so distinct colours are counted too.
  EXPECT_GT(distinct.size(), 200u);
}

TEST(ColorMapping, NearestEntrySearch) {
  const uint8_t palette[] = {0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255, 255, 0, 0};  // last repeats red
  optimize_build_key_table(palette, 5);
  // The table is sorted by key, and index leads back to the entry's place in the palette.
  for (int i = 0; i + 1 < 5; ++i) EXPECT_LE(reduce_lookup[i].key, reduce_lookup[i + 1].key);
  uint8_t out;
  EXPECT_EQ(optimize_map_rgb(0, 0, 0, &out, 5), 0);
  EXPECT_EQ(optimize_map_rgb(250, 250, 250, &out, 5), 1);
  uint8_t red = optimize_map_rgb(255, 0, 0, &out, 5);
  // Both entries have the same key, and which of them wins is left open.
  EXPECT_TRUE(red == 2 || red == 4);
  EXPECT_EQ(optimize_map_rgb(0, 0, 250, &out, 5), 3);
  EXPECT_EQ(out, 3);
  // With one entry in play the first one wins, however far away its key is.
  EXPECT_EQ(optimize_find_nearest(0x7FFF, 1), reduce_lookup[0].index);
  EXPECT_EQ(optimize_find_nearest(0x1234, 0), 0);  // no entries
}

TEST(ColorMapping, OneEntryPaletteMapsEverythingToZero) {
  const uint8_t palette[] = {10, 20, 30};
  optimize_build_key_table(palette, 1);
  const uint8_t row[] = {255, 255, 255, 0, 0, 0, 9, 200, 3};
  // Filled with 7 so that an index that was never written would show.
  uint8_t out[3] = {7, 7, 7};
  optimize_map_row(row, 3, 24, out, 1, 0);
  EXPECT_EQ((std::array{out[0], out[1], out[2]}), (std::array<uint8_t, 3>{0, 0, 0}));
}

TEST(ColorMapping, ErrorSharesTruncateTowardZeroAndKeepBit15) {
  uint8_t pixel[3] = {100, 100, 100};
  const int error[3] = {-15, 15, -15};
  pixel_add_error(pixel, 24, 0, error, 7, 16);
  // -15 * 7 / 16 is -6.56 and becomes -6, giving 94; rounding down would give 93. The 1/16 share
  // below is -0.94 and becomes 0.
  EXPECT_EQ((std::array{pixel[0], pixel[1], pixel[2]}), (std::array<uint8_t, 3>{94, 106, 94}));
  pixel_add_error(pixel, 24, 0, error, 1, 16);
  EXPECT_EQ(pixel[0], 94);
  uint8_t word[2] = {0x00, 0x80};  // black with bit 15 set
  const int up[3] = {255, 255, 255};
  // The full error of 255 takes black to white in all 15 colour bits, while bit 15 is not part of
  // the colour.
  pixel_add_error(word, 16, 0, up, 16, 16);
  EXPECT_EQ(word[1] & 0x80, 0x80);
  EXPECT_EQ((word[0] | word[1] << 8) & 0x7FFF, 0x7FFF);
}

}  // namespace
