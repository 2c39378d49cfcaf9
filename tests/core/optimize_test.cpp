/*
 * Reduces deep images to 8-bit palette images and checks the palette, the pixel indices and the
 * returned codes. Most tests build a source with the image fixture, run optimize_bitmap, which
 * sets up the destination itself, and read the rows back through storage. One test also relies on
 * the colour lookup that a reduction leaves behind, so it must query it before another reduction
 * runs. Tests that succeed free both images, because the base fixture counts far-heap blocks at
 * the end.
 */
#include "core/optimize.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/color_mapping.h"
#include "core/palette_choice.h"
#include "tests/core/image_fixture.h"

namespace {

class Optimize : public MachineTest {};

// A smooth 24-bit picture with a few hard edges.
void fill_picture(BitMap& bm) {
  std::vector<uint8_t> row(bm.BytesPerLine, 0);
  for (int y = 0; y < bm.Height; ++y) {
    for (int x = 0; x < bm.Width; ++x) {
      uint8_t* p = row.data() + x * (bm.BitsPerPixel / 8);
      uint8_t r = static_cast<uint8_t>(x * 255 / std::max(1, bm.Width - 1));
      uint8_t g = static_cast<uint8_t>(y * 255 / std::max(1, bm.Height - 1));
      // Blue jumps between 30 and 220 in cells 7 pixels wide and 5 high, which gives the hard
      // edges over the smooth red and green ramps.
      uint8_t b = static_cast<uint8_t>((x / 7 + y / 5) % 2 ? 220 : 30);
      if (bm.BitsPerPixel == 16) {
        uint16_t w = static_cast<uint16_t>((r >> 3) | (g >> 3) << 5 | (b >> 3) << 10);
        // The other order swaps red and blue in the word, so both orders describe the same picture
        // to a reader that honours ColorOrder.
        if (bm.ColorOrder != COLOR_ORDER_RGB) w = static_cast<uint16_t>((b >> 3) | (g >> 3) << 5 | (r >> 3) << 10);
        p[0] = static_cast<uint8_t>(w & 0xFF);
        p[1] = static_cast<uint8_t>(w >> 8);
      } else {
        p[0] = r;
        p[1] = g;
        p[2] = b;
      }
    }
    EXPECT_GE(bitmap_put_row(bm, row.data(), y, bm.BytesPerLine), 0);
  }
}

// Gives the mean absolute difference per channel. The source must be 24-bit and the reduced image
// 8-bit, since the offsets are 3 * x and x.
double mean_error(BitMap& source, BitMap& reduced) {
  Rows src = read_rows(source), out = read_rows(reduced);
  double sum = 0;
  for (int y = 0; y < source.Height; ++y)
    for (int x = 0; x < source.Width; ++x)
      for (int c = 0; c < 3; ++c) sum += std::abs(src[y][3 * x + c] - reduced.Palette[3 * out[y][x] + c]);
  return sum / (3.0 * source.Width * source.Height);
}

TEST_F(Optimize, ShallowSourcesAreLeftAlone) {
  BitMap source, destination;
  make_image(source, 4, 4, 8);
  // A marker value: had the call set up the destination, the width would no longer be 123.
  destination.Width = 123;
  EXPECT_EQ(optimize_bitmap(source, destination, DITHER_NONE, 256), ERR_OK);
  EXPECT_EQ(destination.Width, 123);
  EXPECT_FALSE(destination.Flags & BMF_ALLOCATED);
  bitmap_free(source);
}

TEST_F(Optimize, OneColourGivesOneEntryAndUnusedEntriesAreBlack) {
  BitMap source, destination;
  make_image(source, 9, 7, 24);
  // The pattern depends only on the byte's position in the row, so each pixel is 200, 40, 40; the
  // padding after byte 26 is filled too.
  write_rows(source, pattern_rows(source, [](int, int i) { return static_cast<uint8_t>(i % 3 == 0 ? 200 : 40); }));
  ASSERT_EQ(optimize_bitmap(source, destination, DITHER_FLOYD_STEINBERG, 256), ERR_OK);
  EXPECT_EQ(destination.BitsPerPixel, 8);
  EXPECT_TRUE(destination.Flags & BMF_OPTIMIZED);
  EXPECT_EQ((std::array{destination.Palette[0], destination.Palette[1], destination.Palette[2]}),
            (std::array<uint8_t, 3>{200, 40, 40}));
  for (int i = 3; i < 768; ++i) ASSERT_EQ(destination.Palette[i], 0) << i;
  for (const auto& row : read_rows(destination))
    for (int x = 0; x < 9; ++x) EXPECT_EQ(row[x], 0);
  bitmap_free(source);
  bitmap_free(destination);
}

TEST_F(Optimize, EveryMethodInEveryStorageKindGivesTheSameImage) {
  for (int method : {int{DITHER_NONE}, int{DITHER_FLOYD_STEINBERG}, int{DITHER_STEVENSON_ARCE}, 3}) {
    Rows first;
    std::array<uint8_t, 768> first_palette{};
    for (StorePrefs prefs : {STORE_ANY, STORE_NO_XMS, STORE_XMS_ONLY, STORE_DISK_ONLY}) {
      BitMap source, destination;
      make_image(source, 61, 37, 24, prefs);
      fill_picture(source);
      ASSERT_EQ(optimize_bitmap(source, destination, method, 256), ERR_OK);
      // Dithering gets the looser bound because carried error pushes single pixels away from the
      // entry nearest their own colour.
      EXPECT_LT(mean_error(source, destination), method == DITHER_NONE ? 9.0 : 14.0) << method;
      Rows rows = read_rows(destination);
      for (auto& row : rows) row.resize(61);  // row padding is not written
      // The first storage kind supplies the reference rows and palette that the other kinds must
      // match for this method.
      if (first.empty()) {
        first = rows;
        first_palette = destination.Palette;
      } else {
        EXPECT_TRUE(rows == first) << "method " << method << " prefs " << prefs;
        EXPECT_EQ(destination.Palette, first_palette);
      }
      bitmap_free(source);
      bitmap_free(destination);
    }
  }
}

// Sixteen colours (the 4-bit writers' reduction) cover the whole picture, not its first keys.
TEST_F(Optimize, FewerColoursStillCoverThePicture) {
  BitMap source, destination;
  make_image(source, 64, 48, 24);
  fill_picture(source);
  ASSERT_EQ(optimize_bitmap(source, destination, DITHER_NONE, 16), ERR_OK);
  int reds = 0;
  for (int i = 0; i < 16; ++i) reds += destination.Palette[3 * i] > 128;
  EXPECT_GE(reds, 4);  // the red ramp's upper half has entries too
  EXPECT_LT(mean_error(source, destination), 40.0);
  bitmap_free(source);
  bitmap_free(destination);
}

TEST_F(Optimize, SixteenBitColourOrdersGiveTheSamePalette) {
  std::array<uint8_t, 768> palettes[2];
  for (int order : {COLOR_ORDER_RGB, COLOR_ORDER_BGR}) {
    BitMap source, destination;
    make_image(source, 30, 20, 16);
    source.ColorOrder = static_cast<uint8_t>(order);
    fill_picture(source);
    ASSERT_EQ(optimize_bitmap(source, destination, DITHER_NONE, 256), ERR_OK);
    // The order constant doubles as the array index, so the two constants have to be 0 and 1.
    palettes[order] = destination.Palette;
    bitmap_free(source);
    bitmap_free(destination);
  }
  EXPECT_EQ(palettes[0], palettes[1]);
}

TEST_F(Optimize, DitheringNarrowAndTinyImages) {
  // One-pixel widths and heights leave no neighbour on some sides to take the error; only the
  // result code and the leak check at the end judge these runs.
  for (auto [w, h] : {std::pair{1, 9}, {9, 1}, {1, 1}, {3, 2}}) {
    for (int method : {DITHER_FLOYD_STEINBERG, DITHER_STEVENSON_ARCE}) {
      BitMap source, destination;
      make_image(source, w, h, 32);
      fill_picture(source);
      ASSERT_EQ(optimize_bitmap(source, destination, method, 256), ERR_OK);
      bitmap_free(source);
      bitmap_free(destination);
    }
  }
}

// A one-pixel-wide column: each pixel passes 5/16 of its error to the pixel below, nothing else.
TEST_F(Optimize, FloydSteinbergOnOneColumnSendsFiveSixteenthsDown) {
  BitMap source, destination;
  make_image(source, 1, 40, 24);
  Rows rows(40, std::vector<uint8_t>(source.BytesPerLine, 0));
  // The assignment replaces the whole row with four bytes: three for the pixel and one of padding.
  // The ramps stay in range, red ending at 39 * 6 = 234 and green at 255 - 39 * 5 = 60.
  for (int y = 0; y < 40; ++y) rows[y] = {static_cast<uint8_t>(y * 6), static_cast<uint8_t>(255 - y * 5), 100, 0};
  write_rows(source, rows);
  ASSERT_EQ(optimize_bitmap(source, destination, DITHER_FLOYD_STEINBERG, 256), ERR_OK);
  // The lookup the reduction left behind maps the carried colours (its gradient fills all 256 entries).
  Rows out = read_rows(destination);
  int carried[3] = {0, 0, 0};
  for (int y = 0; y < 40; ++y) {
    int c[3];
    // The sum is clamped before the lookup, and the error below is taken from the clamped value,
    // so the part cut off is not carried further.
    for (int k = 0; k < 3; ++k) c[k] = std::clamp(rows[y][k] + carried[k], 0, 255);
    uint8_t expected;
    optimize_map_rgb(c[0], c[1], c[2], &expected, 256);
    ASSERT_EQ(out[y][0], expected) << y;
    // Integer division drops the fraction towards zero: an error of 10 carries 50 / 16 = 3, and
    // one of -7 carries -35 / 16 = -2.
    for (int k = 0; k < 3; ++k) carried[k] = (c[k] - destination.Palette[3 * expected + k]) * 5 / 16;
  }
  bitmap_free(source);
  bitmap_free(destination);
}

TEST_F(Optimize, FailuresReleaseTheDestination) {
  BitMap source, destination;
  bitmap_init(source, 8, 8, 24);  // no storage: the first row read fails
  EXPECT_EQ(optimize_bitmap(source, destination, DITHER_NONE, 256), ERR_NO_MEMORY);
  EXPECT_FALSE(destination.Flags & BMF_ALLOCATED);
  make_image(source, 8, 8, 24);
  // Makes each heap request fail in turn, and stops at the first number for which the reduction
  // succeeds.
  for (int nth = 1; nth < 8; ++nth) {
    platform::heap_fail_nth(nth);
    int result = optimize_bitmap(source, destination, DITHER_STEVENSON_ARCE, 256);
    // Disarms the failure before anything else runs, so that it cannot hit a later request.
    platform::heap_reset();
    if (result == ERR_OK) {
      bitmap_free(destination);
      break;
    }
    EXPECT_EQ(result, ERR_NO_MEMORY);
    EXPECT_FALSE(destination.Flags & BMF_ALLOCATED);
  }
  bitmap_free(source);
}

}  // namespace
