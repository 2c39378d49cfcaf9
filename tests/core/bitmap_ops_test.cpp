/*
 * Runs whole-image operations on small pictures and checks the stored rows afterwards. A test
 * builds an image, fills it with a pattern that tells rows and bytes apart, runs one operation and
 * reads the rows back. Some images live on disk or in extended memory, so the operations cannot
 * count on directly addressable pixels. The last two tests make memory or the file fail and check
 * the returned code.
 */
#include "core/bitmap_ops.h"

#include <gtest/gtest.h>

#include "core/file_io.h"
#include "platform/dos/dos_files.h"
#include "tests/core/image_fixture.h"

namespace {

class BitmapOps : public MachineTest {};

// The used bits of a row: padding past the width is not part of the picture.
std::vector<uint8_t> used_bits(const std::vector<uint8_t>& row, int width, int bpp) {
  // Rounds up to whole bytes: 5 pixels of 4 bits are 20 bits and take 3 bytes.
  std::vector<uint8_t> out((width * bpp + 7) / 8);
  std::copy(row.begin(), row.begin() + out.size(), out.begin());
  // The mask keeps the high bits, where the leftmost pixels sit: 20 bits leave 4, so it is 0xF0. A
  // full last byte must skip this, since a shift by 8 would clear it.
  if ((width * bpp) % 8) out.back() &= static_cast<uint8_t>(0xFF << (8 - (width * bpp) % 8));
  return out;
}

TEST_F(BitmapOps, ReverseTwiceIsTheIdentityAndOnceMirrors) {
  for (int bpp : {1, 4, 8, 16, 24, 32}) {
    for (int width : {1, 5, 10, 13}) {
      BitMap bm;
      make_image(bm, width, 3, bpp);
      Rows rows = pattern_rows(bm, [](int r, int i) { return static_cast<uint8_t>(r * 31 + i * 7 + 1); });
      write_rows(bm, rows);
      ASSERT_EQ(bitmap_reverse(bm), ERR_OK);
      Rows once = read_rows(bm);
      // Pixel 0 went to the last place.
      if (bpp >= 8) {
        int n = bpp / 8;
        EXPECT_TRUE(std::equal(once[1].begin() + (width - 1) * n, once[1].begin() + width * n, rows[1].begin()))
            << bpp << " bpp, width " << width;
      } else {
        int last = width - 1, per_byte = 8 / bpp;
        // Packed pixels run from the high bits down. For width 10 at 1 bit, last is 9: byte 1,
        // second bit, so the shift is 8 - 2 = 6.
        int got = (once[1][last / per_byte] >> (8 - bpp * (last % per_byte + 1))) & ((1 << bpp) - 1);
        int first = rows[1][0] >> (8 - bpp);
        EXPECT_EQ(got, first) << bpp << " bpp, width " << width;
      }
      ASSERT_EQ(bitmap_reverse(bm), ERR_OK);
      Rows twice = read_rows(bm);
      for (int r = 0; r < 3; ++r)
        EXPECT_EQ(used_bits(twice[r], width, bpp), used_bits(rows[r], width, bpp)) << bpp << " bpp, width " << width;
      bitmap_free(bm);
    }
  }
}

TEST_F(BitmapOps, FlipSwapsRowsAndKeepsTheMiddle) {
  BitMap bm;
  make_image(bm, 4, 3, 8, STORE_DISK_ONLY);
  // Rows hold 1, 2 and 3 throughout, and the odd height leaves row 1 without a partner.
  Rows rows = pattern_rows(bm, [](int r, int) { return static_cast<uint8_t>(r + 1); });
  write_rows(bm, rows);
  ASSERT_EQ(bitmap_flip(bm), ERR_OK);
  Rows flipped = read_rows(bm);
  EXPECT_EQ(flipped[0], rows[2]);
  EXPECT_EQ(flipped[1], rows[1]);
  EXPECT_EQ(flipped[2], rows[0]);
  bitmap_free(bm);
}

TEST_F(BitmapOps, SwapRedBlueTwiceRestoresPixelsAndOrder) {
  for (int bpp : {16, 24, 32}) {
    BitMap bm;
    make_image(bm, 3, 2, bpp, STORE_EXTENDED);
    Rows rows = pattern_rows(bm, [](int r, int i) { return static_cast<uint8_t>(r * 50 + i * 13); });
    write_rows(bm, rows);
    ASSERT_EQ(bitmap_swap_red_blue(bm), ERR_OK);
    EXPECT_EQ(bm.ColorOrder, COLOR_ORDER_BGR);
    Rows once = read_rows(bm);
    // At 24 and 32 bits byte 0 must now hold 26, the old byte 2. At 16 bits the channels share
    // bytes, so this comparison does not apply.
    if (bpp > 16) { EXPECT_EQ(once[0][0], rows[0][2]); }
    ASSERT_EQ(bitmap_swap_red_blue(bm), ERR_OK);
    EXPECT_EQ(bm.ColorOrder, COLOR_ORDER_RGB);
    EXPECT_EQ(read_rows(bm), rows);
    bitmap_free(bm);
  }
}

TEST_F(BitmapOps, Brightness) {
  struct Case {
    int delta;
    uint8_t in, out;
  };
  // The results fit a quarter of delta being added: 400 gives +100, 3 gives 0. Sums stop at 0 and
  // 255, and the two huge deltas must not wrap first.
  for (Case c : {Case{3, 128, 128}, Case{400, 128, 228}, Case{400, 255, 255}, Case{-400, 128, 28},
                 Case{1 << 30, 10, 255}, Case{-(1 << 30), 200, 0}}) {
    BitMap bm;
    make_image(bm, 1, 1, 24);
    // One 24-bit pixel uses 3 of the row's 4 bytes; the padding byte has to stay 0.
    std::vector<uint8_t> pixel = {c.in, c.in, c.in, 0};
    EXPECT_GE(bitmap_put_row(bm, pixel.data(), 0, 4), 0);
    ASSERT_EQ(bitmap_change_brightness(bm, c.delta), ERR_OK);
    EXPECT_GE(bitmap_get_row(bm, pixel.data(), 0, 4), 0);
    EXPECT_EQ(pixel, (std::vector<uint8_t>{c.out, c.out, c.out, 0})) << c.delta << " on " << int{c.in};
    bitmap_free(bm);
  }
}

TEST_F(BitmapOps, BrightnessOfPaletteImagesChangesOnlyThePalette) {
  BitMap bm;
  make_image(bm, 2, 1, 8);
  bm.Palette[0] = bm.Palette[1] = bm.Palette[2] = 128;
  // These bytes are palette indices, so brightening them would select other colours.
  std::vector<uint8_t> row = {0, 1, 2, 3};
  EXPECT_GE(bitmap_put_row(bm, row.data(), 0, 4), 0);
  ASSERT_EQ(bitmap_change_brightness(bm, 400), ERR_OK);
  EXPECT_EQ(bm.Palette[0], 228);
  EXPECT_EQ(read_rows(bm)[0], row);
  bitmap_free(bm);
}

TEST_F(BitmapOps, CopyRowsNeedsTheSameGeometry) {
  BitMap a, b, c;
  make_image(a, 5, 4, 24);
  make_image(b, 5, 4, 24, STORE_DISK_ONLY);
  make_image(c, 4, 5, 24);
  Rows rows = pattern_rows(a, [](int r, int i) { return static_cast<uint8_t>(r ^ i); });
  write_rows(a, rows);
  EXPECT_EQ(bitmap_copy_rows(b, a), ERR_OK);
  EXPECT_EQ(read_rows(b), rows);
  EXPECT_EQ(bitmap_copy_rows(c, a), ERR_OUT_OF_RANGE);
  for (BitMap* bm : {&a, &b, &c}) bitmap_free(*bm);
}

TEST_F(BitmapOps, RowFailuresComeBackAndBuffersAreFreed) {
  BitMap bm;
  bitmap_init(bm, 4, 4, 24);  // no storage: every row access fails
  EXPECT_EQ(bitmap_flip(bm), ERR_NO_MEMORY);
  EXPECT_EQ(bitmap_reverse(bm), ERR_NO_MEMORY);
  make_image(bm, 4, 4, 24);
  // Armed after make_image, so that the failing allocation is one made by the reverse.
  platform::heap_fail_nth(1);
  EXPECT_EQ(bitmap_reverse(bm), ERR_NO_MEMORY);
  platform::heap_reset();
  bitmap_free(bm);
}

// A temporary file without a cache whose lower rows are gone: the failed read
// of the bottom row leaves the top row as it was.
TEST_F(BitmapOps, FlipWritesNothingAfterAFailedRead) {
  BitMap bm;
  bitmap_init(bm, 8, 4, 24);
  platform::heap_fail_nth(1);  // the cache
  ASSERT_EQ(bitmap_allocate(bm, STORE_DISK_ONLY), ERR_OK);
  platform::heap_reset();
  ASSERT_EQ(bm.Cache, nullptr);
  Rows rows = pattern_rows(bm, [](int r, int i) { return static_cast<uint8_t>(r * 50 + i + 1); });
  write_rows(bm, rows);
  // Rows are 24 bytes, so the file is cut at 48: rows 0 and 1 remain, while row 3, the partner of
  // row 0, is gone.
  ASSERT_EQ(file_seek(bm.Handle, 2 * bm.BytesPerLine, FILE_SEEK_START), 2 * bm.BytesPerLine);
  ASSERT_TRUE(platform::dos_set_length_here(bm.Handle));
  EXPECT_EQ(bitmap_flip(bm), ERR_READ);
  std::vector<uint8_t> top(bm.BytesPerLine);
  ASSERT_EQ(bitmap_get_row(bm, top.data(), 0, bm.BytesPerLine), bm.BytesPerLine);
  EXPECT_EQ(top, rows[0]);
  bitmap_free(bm);
}

}  // namespace
