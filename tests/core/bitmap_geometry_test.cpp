/*
 * Turns and resizes small bitmaps whose pixels carry their own coordinates, then reads the rows
 * back to see where each pixel came from. fill_coordinates writes the old column, the old row from
 * the top and the constant 77 into each 24-bit pixel, so a wrong third byte marks a pixel that
 * nothing was copied to. It reads Origin to number the rows, so a test must set Origin before
 * calling it. The later tests cover packed pixels, refused sizes, failed allocations and the
 * attributes that outlive a change of storage.
 */
#include "core/bitmap_geometry.h"

#include <gtest/gtest.h>

#include "tests/core/image_fixture.h"

namespace {

class BitmapGeometry : public MachineTest {};

TEST_F(BitmapGeometry, TrigTablesRoundAsTheSystemDoes) {
  EXPECT_EQ(sine_table()[90], 10000);
  // The tables are not symmetric: a full positive step is 10000 but a full negative one is -9999,
  // as adding a half and then cutting toward zero would give (-9999.5 becomes -9999).
  EXPECT_EQ(sine_table()[270], -9999);
  EXPECT_EQ(cosine_table()[0], 10000);
  EXPECT_EQ(cosine_table()[180], -9999);
  int x, y;
  EXPECT_EQ(bitmap_rotate_point(10, 0, &x, &y, 90), 10);
  EXPECT_EQ(x, 0);
}

// Pixel (x, y) of a 24-bit picture, counted from the top, holds (x, y, 77).
void fill_coordinates(BitMap& bm) {
  std::vector<uint8_t> row(bm.BytesPerLine);
  for (int r = 0; r < bm.Height; ++r) {
    // Any origin but top-left counts as bottom-up here: with a height of 30, stored row 0 holds
    // the mark 29.
    int top = (bm.Origin == ORIGIN_TOP_LEFT) ? r : bm.Height - 1 - r;
    for (int x = 0; x < bm.Width; ++x) {
      // Marks wrap at 256, so in a 512-wide picture column 256 is marked 0 again.
      row[3 * x] = static_cast<uint8_t>(x);
      row[3 * x + 1] = static_cast<uint8_t>(top);
      row[3 * x + 2] = 77;
    }
    EXPECT_GE(bitmap_put_row(bm, row.data(), r, bm.BytesPerLine), 0);
  }
}

TEST_F(BitmapGeometry, RotationSizesAndTheIdentityAngles) {
  struct Case {
    int degrees, enlarge, width, height;
  };
  // With enlarge set the result takes the size of the turned box, at 45 degrees (100 + 50) x
  // 0.7071 = 106 both ways; without it the size stays 100 x 50 at any angle.
  for (Case c : {Case{90, 1, 50, 100}, Case{90, 0, 100, 50}, Case{360, 0, 100, 50}, Case{-270, 1, 50, 100},
                 Case{1000, 0, 100, 50}, Case{45, 1, 106, 106}}) {
    BitMap bm;
    make_image(bm, 100, 50, 24, STORE_EXTENDED);
    fill_coordinates(bm);
    ASSERT_EQ(bitmap_rotate(bm, c.degrees, c.enlarge), ERR_OK) << c.degrees;
    EXPECT_EQ(bm.Width, c.width) << c.degrees;
    EXPECT_EQ(bm.Height, c.height) << c.degrees;
    EXPECT_EQ(bm.Origin, ORIGIN_TOP_LEFT);
    bitmap_free(bm);
  }
}

// The tables hold 0.9999 for cos 180, so a full turn may shift a line by one.
TEST_F(BitmapGeometry, FullTurnKeepsTheOrientationInBothRowOrders) {
  Rows first;
  for (uint8_t origin : {ORIGIN_TOP_LEFT, ORIGIN_BOTTOM_LEFT}) {
    BitMap bm;
    make_image(bm, 40, 30, 24);
    bm.Origin = origin;
    fill_coordinates(bm);
    ASSERT_EQ(bitmap_rotate(bm, 360, 0), ERR_OK);
    Rows rows = read_rows(bm);
    // The turned image is top-left whatever the source was, so stored row y is picture row y in
    // both passes.
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        if (rows[y][3 * x + 2] != 77) continue;  // corners the turn left empty
        EXPECT_LE(std::abs(rows[y][3 * x] - x), 1) << int{origin};
        EXPECT_LE(std::abs(rows[y][3 * x + 1] - y), 1) << int{origin};
      }
    if (first.empty()) first = rows;
    else EXPECT_EQ(rows, first);  // a bottom-up copy of the picture turns into the same image
    bitmap_free(bm);
  }
}

TEST_F(BitmapGeometry, QuarterTurnMovesTheTopRowToASide) {
  BitMap bm;
  make_image(bm, 20, 10, 24);
  fill_coordinates(bm);
  ASSERT_EQ(bitmap_rotate(bm, 90, 1), ERR_OK);
  ASSERT_EQ(bm.Width, 10);
  Rows rows = read_rows(bm);
  // Each new row holds one old column: its old y values run along the row.
  int column = rows[5][3 * 0];
  for (int l = 1; l < 9; ++l) EXPECT_EQ(rows[5][3 * l], column);
  EXPECT_NE(rows[5][1], rows[5][3 * 8 + 1]);
  bitmap_free(bm);
}

TEST_F(BitmapGeometry, ResizeHalvesAndGrowsWithoutEmptyRows) {
  struct Case {
    int from_w, from_h, to_w, to_h;
  };
  for (Case c : {Case{512, 8, 256, 4}, Case{10, 10, 25, 31}, Case{300, 300, 7, 3}, Case{7, 3, 300, 300}}) {
    BitMap bm;
    make_image(bm, c.from_w, c.from_h, 24, STORE_EXTENDED);
    fill_coordinates(bm);
    ASSERT_EQ(bitmap_resize_in_place(bm, c.to_w, c.to_h), ERR_OK);
    ASSERT_EQ(bm.Width, c.to_w);
    ASSERT_EQ(bm.Height, c.to_h);
    Rows rows = read_rows(bm);
    for (int y = 0; y < c.to_h; ++y)
      for (int x = 0; x < c.to_w; ++x) ASSERT_EQ(rows[y][3 * x + 2], 77) << "empty pixel at " << x << "," << y;
    if (c.from_w == 512) {  // every second pixel is kept
      int twos = 0;
      for (int x = 1; x < 256; ++x) {
        // Adding 256 before the remainder undoes the wrap of the marks: from 254 to 0 is (0 - 254
        // + 256) % 256 = 2. Rounding may make a few of the 255 steps 1 or 3.
        int step = (rows[0][3 * x] - rows[0][3 * (x - 1)] + 256) % 256;
        EXPECT_TRUE(step >= 1 && step <= 3) << x;  // the mark pattern repeats every 256 pixels
        twos += step == 2;
      }
      EXPECT_GE(twos, 250);
    }
    bitmap_free(bm);
  }
}

TEST_F(BitmapGeometry, PackedDepthsResize) {
  BitMap bm;
  make_image(bm, 16, 2, 1);
  // Both rows are alike, so it does not matter which one survives. Pixels 0-3 and 12-15 are set;
  // keeping every second one gives 11000011, which is 0xC3.
  Rows rows = pattern_rows(bm, [](int, int i) { return static_cast<uint8_t>(i == 0 ? 0xF0 : i == 1 ? 0x0F : 0); });
  write_rows(bm, rows);
  ASSERT_EQ(bitmap_resize_in_place(bm, 8, 1), ERR_OK);
  EXPECT_EQ(read_rows(bm)[0][0], 0xC3);
  bitmap_free(bm);
}

TEST_F(BitmapGeometry, ZeroSizesAndFailuresLeaveTheImage) {
  BitMap bm;
  make_image(bm, 10, 10, 8);
  bm.Flags |= BMF_GREY;
  EXPECT_EQ(bitmap_resize_in_place(bm, 0, 10), ERR_OUT_OF_RANGE);
  BitMap empty;
  make_image(empty, 4, 4, 8);
  empty.Width = 0;
  EXPECT_EQ(bitmap_resize(bm, empty), ERR_OUT_OF_RANGE);
  // The width is put back so that bitmap_free sees the record as it was allocated.
  empty.Width = 4;
  bitmap_free(empty);
  // Failing each allocation in turn: a failure leaves the image as it was.
  for (int nth = 1; nth < 12; ++nth) {
    platform::heap_fail_nth(nth);
    int result = bitmap_rotate(bm, 90, 1);
    // The failure is switched off before the asserts, so it cannot hit a later allocation. The
    // first nth that the rotation survives ends the loop; the square image is then still 10 x 10.
    platform::heap_reset();
    ASSERT_TRUE(result == ERR_OK || result == ERR_NO_MEMORY) << nth << ": " << result;
    if (result == ERR_OK) break;
    EXPECT_EQ(bm.Width, 10);
    EXPECT_TRUE(bm.Flags & BMF_ALLOCATED);
  }
  ASSERT_EQ(bitmap_resize_in_place(bm, 5, 5), ERR_OK);
  EXPECT_TRUE(bm.Flags & BMF_GREY);  // carried to the new storage
  bitmap_free(bm);
}

// What the new image keeps of the old record: the picture's attributes, not
// its colour count, which the new record takes from its depth.
TEST_F(BitmapGeometry, NewImagesKeepTheAttributesAndCountColoursByDepth) {
  struct Case {
    const char* what;
    // Lambdas without captures convert to this plain function pointer, so one loop can run both
    // operations.
    ErrorCode (*change)(BitMap&);
    uint8_t origin;
  };
  const Case cases[] = {
      {"resize in place", [](BitMap& bm) { return bitmap_resize_in_place(bm, 7, 5); }, ORIGIN_BOTTOM_RIGHT},
      {"rotate", [](BitMap& bm) { return bitmap_rotate(bm, 90, 1); }, ORIGIN_TOP_LEFT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BitMap bm;
    make_image(bm, 12, 8, 8);
    // Deliberately not the 256 of an 8-bit image, so a copied count would show.
    bm.Colors = 16;
    bm.Origin = ORIGIN_BOTTOM_RIGHT;
    bm.ColorOrder = COLOR_ORDER_BGR;
    bm.Format = FMT_PCX;
    bitmap_set_position(bm, 3, 4);
    bm.FileSize = 1234;
    bm.FileName = "CAT.PCX";
    bm.Palette[47] = 99;
    bm.Flags |= BMF_GREY | BMF_OPTIMIZED;
    ASSERT_EQ(c.change(bm), ERR_OK);
    EXPECT_EQ(bm.Colors, 256);
    EXPECT_EQ(bm.Origin, c.origin);
    EXPECT_EQ(bm.ColorOrder, COLOR_ORDER_BGR);
    EXPECT_EQ(bm.Format, FMT_PCX);
    EXPECT_EQ(bm.XPosition, 3);
    EXPECT_EQ(bm.YPosition, 4);
    EXPECT_EQ(bm.FileSize, 1234u);
    EXPECT_EQ(bm.FileName, "CAT.PCX");
    EXPECT_EQ(bm.Palette[47], 99);
    EXPECT_EQ(bm.Flags & (BMF_GREY | BMF_OPTIMIZED), BMF_GREY | BMF_OPTIMIZED);
    bitmap_free(bm);
  }
}

}  // namespace
