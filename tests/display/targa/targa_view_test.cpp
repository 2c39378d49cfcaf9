#include "display/targa/targa_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "core/errors.h"
#include "core/storage.h"
#include "platform/bus/address_space.h"
#include "tests/display/targa/targa_fixture.h"

namespace {

using TargaView = TargaTest;

// An 8-bit record with a grey palette whose pixel (x, row) is value(x, row),
// rows stored bottom line first unless told otherwise.
template <typename Value>
void grey_record(BitMap& bm, int width, int height, Value value, uint8_t origin = ORIGIN_BOTTOM_LEFT) {
  bitmap_init(bm, width, height, 8);
  bm.Origin = origin;
  for (int i = 0; i < 256; ++i)
    bm.Palette[3 * i] = bm.Palette[3 * i + 1] = bm.Palette[3 * i + 2] = static_cast<uint8_t>(i);
  ASSERT_EQ(bitmap_allocate(bm, STORE_ANY), ERR_OK);
  std::vector<uint8_t> row(bm.BytesPerLine);
  for (int r = 0; r < height; ++r) {
    for (int x = 0; x < width; ++x) row[x] = static_cast<uint8_t>(value(x, r));
    ASSERT_GT(bitmap_put_row(bm, row.data(), r, bm.BytesPerLine), 0);
  }
}

uint8_t grey_at(int x, int line) { return board_pixel(x, line)[0]; }

TEST_F(TargaView, NoOpenBoardPaintsNothing) {
  BitMap bm;
  grey_record(bm, 4, 4, [](int, int) { return 9; });
  EXPECT_EQ(targa_view_bitmap(bm, 0, 0), ERR_UNSUPPORTED);  // never started
  use_board("none");
  EXPECT_FALSE(targa_open());
  EXPECT_EQ(targa_view_bitmap(bm, 8, 8), ERR_UNSUPPORTED);
  bitmap_free(bm);
}

TEST_F(TargaView, SizeThatScalesToNothingWritesNothing) {
  use_board("8");
  ASSERT_TRUE(targa_open());
  BitMap bm;
  grey_record(bm, 64, 480, [](int, int) { return 200; });
  EXPECT_EQ(targa_view_bitmap(bm, 0, 1), ERR_OUT_OF_RANGE);  // (256 / 480) x 480 / 256 = 0
  EXPECT_EQ(targa_view_bitmap(bm, -5, 0), ERR_OUT_OF_RANGE);
  const auto& memory = platform::targa_board_state().memory;
  EXPECT_EQ(std::count(memory.begin(), memory.end(), 0), static_cast<long>(memory.size()));
  bitmap_free(bm);
}

// 100 columns at 333: 3 repeats each and 82 extra per 256 fill 332
// columns; column 332 repeats the last pixel.
TEST_F(TargaView, WidenedRowRepeatsEachPixelAndEndsOnTheLast) {
  use_board("8");
  ASSERT_TRUE(targa_open());
  BitMap bm;
  grey_record(bm, 100, 1, [](int x, int) { return x + 1; });
  ASSERT_EQ(targa_view_bitmap(bm, 333, 1), 1);
  std::map<int, int> repeats;
  int previous = 1;
  for (int x = 0; x < 332; ++x) {
    int v = grey_at(x, 0);
    EXPECT_TRUE(v == previous || v == previous + 1) << "column " << x;
    previous = v;
    ++repeats[v];
  }
  ASSERT_EQ(repeats.size(), 100u);
  int fours = 0;
  for (auto [value, count] : repeats) {
    EXPECT_TRUE(count == 3 || count == 4) << "pixel " << value;
    fours += count == 4;
  }
  EXPECT_EQ(fours, 32);
  EXPECT_EQ(grey_at(331, 0), 100);
  EXPECT_EQ(grey_at(332, 0), 100);
  EXPECT_EQ(grey_at(333, 0), 0);
  bitmap_free(bm);
}

// A board pixel a view leaves: exactly grey, or at least grey where the
// reduction may take either of two neighbouring source pixels.
struct Painted {
  int x, line, grey;
  bool at_least = false;
};

// A grey record viewed on the 8-bit board at a size, and what it paints.
struct GreyView {
  const char* name;
  int width, height;
  int (*value)(int x, int row);
  uint8_t origin;
  int16_t x_position, y_position;   // of the record on the board
  int16_t view_width, view_height;  // 0, 0: the record's own size
  std::vector<Painted> painted;
};

int ten_per_row(int, int r) { return 10 * (r + 1); }

TEST_F(TargaView, GreyRecordsPaintWhatTheirScaleAndOriginGive) {
  const GreyView views[] = {
      // (7 x 256 / 3) x 3 / 256 = 6 lines in whole repeats, then the last row again.
      {"LinesBeyondTheScaledHeightRepeatTheLastRow",
       4,
       3,
       ten_per_row,
       ORIGIN_BOTTOM_LEFT,
       0,
       0,
       4,
       7,
       {{3, 0, 10}, {3, 1, 10}, {3, 2, 20}, {3, 3, 20}, {3, 4, 30}, {3, 5, 30}, {3, 6, 30}, {3, 7, 0}}},
      {"TopDownRecordPaintsItsBottomLineFirst",
       2,
       3,
       ten_per_row,
       ORIGIN_TOP_LEFT,
       100,
       50,
       0,
       0,
       {{100, 50, 30}, {101, 52, 10}, {99, 50, 0}}},
      // The ends come from one of the last source columns and rows.
      {"ReducedPictureKeepsEveryOtherPixel",
       1024,
       768,
       [](int x, int r) { return (x / 2 + r) & 0xFF; },
       ORIGIN_BOTTOM_LEFT,
       0,
       0,
       512,
       480,
       {{0, 0, 0}, {511, 0, 250, true}, {0, 479, 250, true}, {0, 480, 0}}},
  };
  for (const GreyView& v : views) {
    SCOPED_TRACE(v.name);
    use_board("8");
    ASSERT_TRUE(targa_open());
    BitMap bm;
    grey_record(bm, v.width, v.height, v.value, v.origin);
    bm.XPosition = v.x_position;
    bm.YPosition = v.y_position;
    ASSERT_EQ(targa_view_bitmap(bm, v.view_width, v.view_height), 1);
    for (const Painted& p : v.painted) {
      if (p.at_least) EXPECT_GE(grey_at(p.x, p.line), p.grey) << p.x << "," << p.line;
      else EXPECT_EQ(grey_at(p.x, p.line), p.grey) << p.x << "," << p.line;
    }
    bitmap_free(bm);
  }
}

// A 640-wide picture fills the board's 512-pixel lines and stops there:
// the rest of the address space and the lines above stay as they were.
TEST_F(TargaView, WidePictureChangesNothingOutsideTheWindowAndLines) {
  ASSERT_TRUE(targa_open());
  BitMap bm;
  bitmap_init(bm, 640, 480, 24);
  bm.ColorOrder = COLOR_ORDER_BGR;
  ASSERT_EQ(bitmap_allocate(bm, STORE_XMS_ONLY), ERR_OK);  // not through the EMS page frame
  std::vector<uint8_t> row(bm.BytesPerLine, 0xF8);
  for (int r = 0; r < 480; ++r) ASSERT_GT(bitmap_put_row(bm, row.data(), r, bm.BytesPerLine), 0);
  constexpr uint32_t kSpace = 0x100000, kWindow = 0xA0000, kWindowBytes = 0x8000;
  std::vector<uint8_t> before(kSpace), after(kSpace);
  platform::address_copy_out(0, 0, before.data(), kSpace);
  ASSERT_EQ(targa_view_bitmap(bm, 0, 0), 1);
  platform::address_copy_out(0, 0, after.data(), kSpace);
  for (uint32_t a = 0; a < kSpace; ++a) {
    if (a >= kWindow && a < kWindow + kWindowBytes) continue;
    ASSERT_EQ(after[a], before[a]) << "address " << std::hex << a;
  }
  for (int line = 0; line < 512; ++line)
    for (int x : {0, 511})
      ASSERT_EQ(board_pixel(x, line), (line < 480 ? std::vector<uint8_t>{0xFF, 0x7F} : std::vector<uint8_t>{0, 0}))
          << x << "," << line;
  bitmap_free(bm);
}

// Pictures that reach past the board's picture, in y as in x, on every
// path: only the part inside it is painted, as the record's own pixels, and
// no other line or column of board memory changes (the lines above 479 are
// memory the board never shows).
TEST_F(TargaView, NothingOffTheBoardsPictureIsPainted) {
  struct Clip {
    const char* name;
    int width, height;
    int16_t x, y;                     // the record's position
    int16_t view_width, view_height;  // 0, 0: its own size
    int left, bottom, right, top;     // the painted area, inclusive
  };
  const Clip clips[] = {
      {"TallerThanTheBoard", 300, 600, 0, 0, 0, 0, 0, 0, 299, 479},
      {"PlacedHigh", 320, 200, 0, 400, 0, 0, 0, 400, 319, 479},
      {"PlacedRight", 100, 50, 450, 10, 0, 0, 450, 10, 511, 59},
      {"PlacedLeftOfTheBoard", 100, 50, -30, 0, 0, 0, 0, 0, 69, 49},
      {"PlacedBelowTheBoard", 100, 50, 5, -20, 0, 0, 5, 0, 104, 29},
      {"ScaledPastTheTop", 320, 200, 0, 300, 640, 400, 0, 300, 511, 479},
      {"WiderThanTheBoardAndPlacedRight", 1024, 768, 700, 0, 0, 0, 0, 0, -1, -1},
  };
  for (const Clip& c : clips) {
    SCOPED_TRACE(c.name);
    use_board("8");
    ASSERT_TRUE(targa_open());
    BitMap bm;
    grey_record(bm, c.width, c.height, [](int x, int r) { return 1 + (x + 3 * r) % 250; });
    bm.XPosition = c.x;
    bm.YPosition = c.y;
    ASSERT_EQ(targa_view_bitmap(bm, c.view_width, c.view_height), 1);
    const bool same_size = c.view_width == 0;
    for (int line = 0; line < platform::kTargaLines; ++line) {
      for (int x = 0; x < platform::kTargaLinePixels; ++x) {
        const bool inside = x >= c.left && x <= c.right && line >= c.bottom && line <= c.top;
        const int want = !inside ? 0 : same_size ? 1 + ((x - c.x) + 3 * (line - c.y)) % 250 : -1;
        const int got = grey_at(x, line);
        if (want < 0) ASSERT_NE(got, 0) << x << "," << line;
        else ASSERT_EQ(got, want) << x << "," << line;
      }
    }
    bitmap_free(bm);
  }
}

}  // namespace
