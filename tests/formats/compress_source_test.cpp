// The compression source over a caller's BitMap: pixel layouts delivered,
// row order, and what the opener refuses.
#include <gtest/gtest.h>

#include <vector>

#include "core/errors.h"
#include "core/storage.h"
#include "formats/compress_source.h"
#include "tests/core/machine_fixture.h"

namespace {

// Tests build bm with make, fill it with put and open it as a source; read takes no handle because
// the open source is global state.
class CompressSource : public MachineTest {
 protected:
  void TearDown() override {
    // An opened source stays in globals such as codec_source_bitmap and codec_source_row, so it
    // must not carry over into the next test.
    compress_source_reset();
    MachineTest::TearDown();
  }
  void make(int w, int h, int bpp, uint8_t order, uint8_t origin, StorePrefs prefs = STORE_ANY) {
    bitmap_init(bm, w, h, bpp);
    bm.Format = FMT_TGA;
    bm.ColorOrder = order;
    bm.Origin = origin;
    ASSERT_EQ(bitmap_allocate(bm, prefs), ERR_OK);
  }
  void put(int row, std::vector<uint8_t> bytes) {
    // Short lists are padded with zeros to a full line, because the put below hands over
    // BytesPerLine bytes.
    bytes.resize(bm.BytesPerLine);
    EXPECT_GE(bitmap_put_row(bm, bytes.data(), row, bm.BytesPerLine), 0);
  }
  std::vector<uint8_t> read(int rows, size_t row_bytes) {
    // The 0xAA fill makes bytes that the source leaves unwritten show up in a comparison.
    std::vector<uint8_t> out(rows * row_bytes, 0xAA);
    EXPECT_EQ(compress_source_read_rows(out.data(), rows), rows);
    return out;
  }
  BitMap bm;
};

TEST_F(CompressSource, EveryDepthComesOutAsBlueGreenRed) {
  struct Case {
    int bpp;
    uint8_t order;
    // One pixel in storage byte order. The fourth byte of the 32-bit cases, 99, must not reach the
    // output.
    std::vector<uint8_t> pixel;
  } cases[] = {
      {24, COLOR_ORDER_BGR, {30, 20, 10}},
      {24, COLOR_ORDER_RGB, {10, 20, 30}},
      {32, COLOR_ORDER_BGR, {30, 20, 10, 99}},
      {32, COLOR_ORDER_RGB, {10, 20, 30, 99}},
      // 5-5-5: blue in the low field for BGR; red there for RGB.
      {16, COLOR_ORDER_BGR, {static_cast<uint8_t>(3 | 2 << 5), static_cast<uint8_t>((2 >> 3) | 1 << 2)}},
      {16, COLOR_ORDER_RGB, {static_cast<uint8_t>(1 | 2 << 5), static_cast<uint8_t>((2 >> 3) | 3 << 2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bpp) + " order " + std::to_string(c.order));
    for (StorePrefs prefs : {STORE_ANY, STORE_DISK_ONLY}) {
      make(2, 1, c.bpp, c.order, ORIGIN_BOTTOM_LEFT, prefs);
      // The row holds the pixel twice, so a wrong step from one pixel to the next shows in the
      // second one.
      std::vector<uint8_t> row = c.pixel;
      row.insert(row.end(), c.pixel.begin(), c.pixel.end());
      put(0, row);
      int w, h;
      uint8_t grey = 9;
      ASSERT_EQ(compress_bitmap_source_open(bm, &w, &h, STORE_ANY, kSourceBottomFirst, &grey), SOURCE_OPENED);
      EXPECT_EQ(grey, 0);
      auto out = read(1, 6);
      // Only the top five bits of each byte are compared, which leaves open how the low three are
      // filled: a field of 3 may come out as 24 to 31, and >> 3 gives 3 for all of them.
      if (c.bpp == 16) {
        EXPECT_EQ(out[0] >> 3, 3);  // blue field
        EXPECT_EQ(out[1] >> 3, 2);
        EXPECT_EQ(out[2] >> 3, 1);
      } else {
        EXPECT_EQ(out, (std::vector<uint8_t>{30, 20, 10, 30, 20, 10}));
      }
      bitmap_free(bm);
    }
  }
}

TEST_F(CompressSource, PaletteSourcesGiveColoursOrGreyLevels) {
  make(3, 1, 8, COLOR_ORDER_RGB, ORIGIN_BOTTOM_LEFT);
  for (int i = 0; i < 256; ++i)
    bm.Palette[3 * i] = bm.Palette[3 * i + 1] = bm.Palette[3 * i + 2] = static_cast<uint8_t>(255 - i);
  put(0, {0, 1, 200});
  // With the grey flag set the source delivers one byte per pixel, the palette level and not the
  // index: index 200 gives 255 - 200 = 55.
  bm.Flags |= BMF_GREY;
  int w, h;
  uint8_t grey = 0;
  ASSERT_EQ(compress_bitmap_source_open(bm, &w, &h, STORE_ANY, kSourceBottomFirst, &grey), SOURCE_OPENED);
  EXPECT_EQ(grey, 1);
  auto out = read(1, 3);
  EXPECT_EQ(out, (std::vector<uint8_t>{255, 254, 55}));  // levels of a grey palette that is not a ramp
  bm.Flags &= ~BMF_GREY;
  // Sets the red of entry 200 alone. Without the grey flag each pixel is three bytes, blue first,
  // so the change appears last: 55, 55, 7.
  bm.Palette[3 * 200] = 7;
  ASSERT_EQ(compress_bitmap_source_open(bm, &w, &h, STORE_ANY, kSourceBottomFirst, &grey), SOURCE_OPENED);
  out = read(1, 9);
  EXPECT_EQ(out, (std::vector<uint8_t>{255, 255, 255, 254, 254, 254, 55, 55, 7}));
  bitmap_free(bm);
}

TEST_F(CompressSource, RowsStepAwayFromTheFirstRowAndStopBelowZero) {
  for (uint8_t origin : {ORIGIN_BOTTOM_LEFT, ORIGIN_TOP_LEFT}) {
    make(1, 3, 24, COLOR_ORDER_BGR, origin);
    // The first byte of each row is its storage index, so the output shows the reading order
    // directly.
    for (int j = 0; j < 3; ++j) put(j, {static_cast<uint8_t>(j), 0, 0});
    int w, h;
    uint8_t grey;
    ASSERT_EQ(compress_bitmap_source_open(bm, &w, &h, STORE_ANY, kSourceBottomFirst, &grey), SOURCE_OPENED);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 3);
    auto out = read(3, 3);
    std::vector<uint8_t> firsts{out[0], out[3], out[6]};
    // Bottom line first: with a top-left origin that is storage row 2 and the source steps down,
    // with a bottom-left origin it is row 0 and the source steps up.
    EXPECT_EQ(firsts, origin == ORIGIN_TOP_LEFT ? (std::vector<uint8_t>{2, 1, 0}) : (std::vector<uint8_t>{0, 1, 2}));
    if (origin == ORIGIN_TOP_LEFT) {
      // Stepping down from row 0 leaves -1, and a further read then reports 0 rows.
      EXPECT_EQ(codec_source_row, -1);
      uint8_t more[3];
      EXPECT_EQ(compress_source_read_rows(more, 1), 0);
    }
    // The caller's storage is shared, not released.
    EXPECT_TRUE(bm.Flags & BMF_ALLOCATED);
    bitmap_free(bm);
  }
}

TEST_F(CompressSource, PackedRecordsAreRefusedAndCloseReleasesTheSource) {
  int w = 0, h = 0;
  uint8_t grey;
  for (int bpp : {1, 2, 4}) {
    make(8, 2, bpp, COLOR_ORDER_RGB, ORIGIN_BOTTOM_LEFT);
    EXPECT_EQ(compress_bitmap_source_open(bm, &w, &h, STORE_ANY, kSourceBottomFirst, &grey), SOURCE_UNSUITABLE);
    // A refused open must leave the source without storage; bm still has its own and is freed
    // here.
    EXPECT_EQ(codec_source_bitmap.Flags & BMF_ALLOCATED, 0);
    bitmap_free(bm);
  }
  // This opening ends with compress_source_close and no bitmap_free(bm): both share one storage,
  // so freeing bm as well would release it twice.
  make(8, 2, 24, COLOR_ORDER_RGB, ORIGIN_BOTTOM_LEFT);
  ASSERT_EQ(compress_bitmap_source_open(bm, &w, &h, STORE_ANY, kSourceBottomFirst, &grey), SOURCE_OPENED);
  compress_source_close();  // the source owns the storage now
  EXPECT_EQ(codec_source_bitmap.Flags & BMF_ALLOCATED, 0);
  EXPECT_EQ(codec_source_row, 0);
}

TEST_F(CompressSource, PaletteRowsOfOneFourAndEightBits) {
  std::vector<uint8_t> palette(768);
  // Entry i is red i, green i + 1, blue i + 2, so a swapped channel is noticed. Sums wrap at 256:
  // index 255 has blue 257 - 256 = 1.
  for (int i = 0; i < 256; ++i) {
    palette[3 * i] = static_cast<uint8_t>(i);
    palette[3 * i + 1] = static_cast<uint8_t>(i + 1);
    palette[3 * i + 2] = static_cast<uint8_t>(i + 2);
  }
  struct Case {
    int bpp;
    // Pixels are packed from the high bits down: 0x3F 0x20 holds the 4-bit indices 3, 15, 2, and
    // the last nibble is unused.
    std::vector<uint8_t> row;
    std::vector<int> indices;
  } cases[] = {{1, {0b10100000}, {1, 0, 1}}, {4, {0x3F, 0x20}, {3, 15, 2}}, {8, {9, 0, 255}, {9, 0, 255}}};
  for (const Case& c : cases) {
    std::vector<uint8_t> out(9);
    compress_expand_palette_row(c.row.data(), out.data(), palette.data(), 9, c.bpp, 0);
    for (int x = 0; x < 3; ++x) {
      // Blue comes first in the output and red last, hence index + 2 here and the bare index two
      // bytes on.
      EXPECT_EQ(out[3 * x], static_cast<uint8_t>(c.indices[x] + 2));
      EXPECT_EQ(out[3 * x + 2], c.indices[x]);
    }
  }
}

}  // namespace
