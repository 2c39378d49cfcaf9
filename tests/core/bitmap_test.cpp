/*
 * Checks the image record from geometry to storage: what initialising computes, what validation
 * strips from a broken record, and how row access behaves at the edges. Initialising comes first,
 * since allocation and row calls rely on the row size and total size it sets. A refused geometry
 * is recorded as zero sizes, which allocation then turns into an error.
 */
#include "core/bitmap.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/errors.h"
#include "core/storage.h"
#include "machine_fixture.h"

namespace {

class BitMapRecord : public MachineTest {};

}  // namespace

TEST(BitMapInit, GeometryAndColoursByDepth) {
  struct Case {
    int width, height, bpp;
    int expect_bpp;
    uint16_t bytes_per_line;
    uint32_t size;
    int16_t colors;
  };
  // Rows are padded to 4 bytes: 9 pixels of 4 bits are 36 bits, 5 bytes, stored as 8, and 3 rows
  // make 24. The unsupported depth 3 becomes 32 with both sizes zero.
  const Case cases[] = {
      {1, 1, 24, 24, 4, 4, 0}, {0, 5, 8, 8, 0, 0, 256}, {3, 2, 3, 32, 0, 0, 1},    {9, 2, 1, 1, 4, 8, 2},
      {13, 1, 2, 2, 4, 4, 4},  {9, 3, 4, 4, 8, 24, 16}, {5, 1, 16, 16, 12, 12, 0}, {2, 10, 32, 32, 8, 80, 1},
  };
  for (const Case& c : cases) {
    BitMap bm;
    // Stale values go in first, to show which fields initialising resets and which it leaves.
    // Flags are masked, not assigned, so three bits survive.
    bm.Flags = 0xFFFF;
    bm.CurrentRow = 9;
    bm.Format = FMT_GIF;
    bitmap_init(bm, c.width, c.height, c.bpp);
    EXPECT_EQ(bm.BitsPerPixel, c.expect_bpp) << c.width << "x" << c.bpp;
    EXPECT_EQ(bm.BytesPerLine, c.bytes_per_line) << c.width << "x" << c.bpp;
    EXPECT_EQ(bm.Size, c.size) << c.width << "x" << c.bpp;
    EXPECT_EQ(bm.Colors, c.colors) << c.width << "x" << c.bpp;
    EXPECT_EQ(bm.Flags, 0x1000 | 0x4000 | 0x8000);  // bits 0-11 and 13 cleared
    EXPECT_EQ(bm.CurrentRow, 0);
    EXPECT_EQ(bm.Origin, ORIGIN_TOP_LEFT);
    EXPECT_EQ(bm.Format, FMT_GIF);  // left as it was
  }
}

TEST_F(BitMapRecord, RowsThatDoNotFit16BitsAreRefused) {
  // 21845 x 3 = 65535 rounds up to 65536; 16383 x 4 = 65532 still fits.
  BitMap wide;
  bitmap_init(wide, 21845, 2, 24);
  EXPECT_EQ(wide.BytesPerLine, 0);
  EXPECT_EQ(wide.Size, 0u);
  EXPECT_EQ(bitmap_allocate(wide, STORE_ANY), ERR_NO_MEMORY);
  wide.Format = FMT_TGA;
  // The sum is 65536, which the cast turns into 0.
  wide.BytesPerLine = static_cast<uint16_t>(21845 * 3 + 1);  // what a wrapped record would hold
  wide.Flags |= BMF_ALLOCATED | BMF_XMS;
  bitmap_validate(wide);
  EXPECT_EQ(wide.Flags & 0x3F, 0);

  BitMap negative;
  bitmap_init(negative, 10, -3, 8);
  EXPECT_EQ(negative.Size, 0u);
  EXPECT_EQ(bitmap_allocate(negative, STORE_ANY), ERR_NO_MEMORY);

  BitMap widest;
  // 65532 is the largest multiple of 4 that 16 bits hold; one more 32-bit pixel would need 65536.
  bitmap_init(widest, 16383, 1, 32);
  EXPECT_EQ(widest.BytesPerLine, 65532);
  EXPECT_EQ(bitmap_allocate(widest, STORE_ANY), ERR_OK);
  bitmap_free(widest);
}

TEST(BitMapValidate, GarbageLosesItsStorageFlags) {
  // The fixed seed gives the same 2000 records on each run.
  std::mt19937 random(7);
  int kept = 0;
  for (int i = 0; i < 2000; ++i) {
    BitMap bm;
    bm.Format = static_cast<int16_t>(random() % 16);
    bm.Width = static_cast<int16_t>(random());
    bm.Height = static_cast<int16_t>(random());
    bm.BitsPerPixel = static_cast<int16_t>(random() % 40);
    bm.BytesPerLine = static_cast<uint16_t>(random());
    bm.Size = static_cast<uint32_t>(random());
    bm.Flags = static_cast<uint16_t>(random());
    uint16_t before = bm.Flags;
    bitmap_validate(bm);
    // Clearing is all or nothing: a record is either untouched or has lost all these bits. About
    // 2000 / 64 = 31 records start with the low six bits clear, which is why the limit below is 40
    // and not 0.
    if (bm.Flags == before) ++kept;
    else EXPECT_EQ(bm.Flags & (0x3F | BMF_DIRECT), 0);
  }
  EXPECT_LT(kept, 40);  // only records with no storage bits to clear
  BitMap good;
  good.Format = FMT_BMP;
  bitmap_init(good, 10, 10, 8);
  // The flags are set without any allocation, so validation judges the record's numbers and not
  // whether memory exists.
  good.Flags |= BMF_ALLOCATED | BMF_CONVENTIONAL;
  bitmap_validate(good);
  EXPECT_EQ(good.Flags & (BMF_ALLOCATED | BMF_CONVENTIONAL), BMF_ALLOCATED | BMF_CONVENTIONAL);
}

TEST_F(BitMapRecord, RangesClippingAndPixelAddress) {
  BitMap bm;
  bitmap_init(bm, 10, 4, 24);  // 30 bytes of pixels, 32 stored
  ASSERT_EQ(bitmap_allocate(bm, STORE_ANY), ERR_OK);
  EXPECT_TRUE(bm.Flags & BMF_DIRECT);
  std::vector<uint8_t> row = row_pattern(0, 64, 0);
  EXPECT_EQ(bitmap_put_row(bm, row.data(), 4, 32), ERR_OUT_OF_RANGE);
  EXPECT_EQ(bitmap_put_row(bm, row.data(), -1, 32), ERR_OUT_OF_RANGE);
  // Column 10, equal to Width, is still accepted below, so 11 is the first one refused.
  EXPECT_EQ(bitmap_put_row_at(bm, row.data(), 0, 11, 1), ERR_OUT_OF_RANGE);
  EXPECT_EQ(bitmap_put_row_at(bm, row.data(), 0, -1, 1), ERR_OUT_OF_RANGE);
  EXPECT_EQ(bitmap_put_row(bm, row.data(), 1, 64), 32);        // clipped to the row
  EXPECT_EQ(bitmap_put_row_at(bm, row.data(), 1, 10, 64), 2);  // column = Width: the padding
  // Column 3 starts at byte 9, which leaves 32 - 9 = 23 bytes of the stored row.
  EXPECT_EQ(bitmap_get_row_at(bm, row.data(), 1, 3, 100), 23);
  EXPECT_EQ(bitmap_pixel_address(bm, 2, 3), bm.Memory + 2 * 32 + 9);
  // Still the row of the last transfer: asking for the address in row 2 does not move it.
  EXPECT_EQ(bm.CurrentRow, 1);
  EXPECT_EQ(bm.RowOffset, 32u);

  BitMap copy;
  // The copy shares the pixel block instead of duplicating it. Only one of the two records may
  // free it, and afterwards bm.Memory still holds the old pointer.
  bitmap_copy_record(copy, bm);
  EXPECT_EQ(copy.Memory, bm.Memory);
  bitmap_free(copy);
  EXPECT_EQ(copy.Memory, nullptr);
  EXPECT_EQ(copy.Flags & (BMF_ALLOCATED | BMF_CONVENTIONAL | BMF_DIRECT), 0);
  EXPECT_EQ(bitmap_pixel_address(copy, 0, 0), nullptr);
  EXPECT_EQ(bitmap_get_row(copy, row.data(), 0, 4), ERR_NO_MEMORY);
  bitmap_free(copy);  // a second free is harmless

  BitMap none;
  bitmap_init(none, 4, 4, 8);
  EXPECT_EQ(bitmap_put_row(none, row.data(), 0, 4), ERR_NO_MEMORY);
  // The same missing storage gives a different code here than in the row calls.
  EXPECT_EQ(bitmap_clear(none), ERR_NO_STORAGE);
}

TEST_F(BitMapRecord, PixelAddressIsNullForEveryOtherKind) {
  for (StorePrefs prefs : {STORE_EXTENDED, STORE_NO_EMS, STORE_DISK_ONLY}) {
    BitMap bm;
    bitmap_init(bm, 8, 8, 8);
    ASSERT_EQ(bitmap_allocate(bm, prefs), ERR_OK);
    // Callers must be ready for null and go through the row calls for these kinds of storage.
    EXPECT_EQ(bitmap_pixel_address(bm, 0, 0), nullptr);
    EXPECT_FALSE(bm.Flags & BMF_DIRECT);
    bitmap_free(bm);
  }
}
