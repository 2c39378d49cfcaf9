#include "display/view/vga_view.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/decode_scale.h"
#include "core/errors.h"
#include "core/storage.h"
#include "display/vga/display_settings.h"
#include "platform/screen/screen_renderer.h"
#include "platform/video/vga.h"
#include "tests/display/adapter_fixture.h"

using namespace platform;

namespace {

class VgaView : public AdapterTest {
 protected:
  void TearDown() override {
    bitmap_free(bm_);
    AdapterTest::TearDown();
  }
  // An 8-bit image whose pixel (x, y) is value(x, y), top line first.
  template <typename Value>
  BitMap& image(int width, int height, Value value) {
    bitmap_init(bm_, width, height, 8);
    bm_.Origin = ORIGIN_TOP_LEFT;
    for (int i = 0; i < 256; ++i) bm_.Palette[3 * i] = bm_.Palette[3 * i + 1] = bm_.Palette[3 * i + 2] = uint8_t(i);
    EXPECT_EQ(bitmap_allocate(bm_, STORE_ANY), ERR_OK);
    std::vector<uint8_t> row(bm_.BytesPerLine);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) row[x] = value(x, y);
      EXPECT_EQ(bitmap_put_row(bm_, row.data(), y, bm_.BytesPerLine), bm_.BytesPerLine);
    }
    return bm_;
  }
  // Screen pixel (x, y) of the 8-bit mode in force.
  static uint8_t at(int x, int y) { return vga().memory[static_cast<size_t>(y) * vga().mode->bytes_per_line + x]; }

  // Output position -> source position by the scaling rule: each source
  // position repeats whole times, once more where the table marks it, and
  // the last one fills what is left of the fitted size.
  static std::vector<int> source_of(int source, int target) {
    uint32_t ratio = static_cast<uint32_t>(target) * 256 / source;
    int fitted = static_cast<int>(ratio * source / 256);
    int whole = fitted / source;
    int rest = fitted % source * 256;
    std::array<uint8_t, 256> marks{};
    scale_build_step_table(static_cast<uint16_t>(rest / source + (rest % source > source / 2)), marks.data());
    std::vector<int> out;
    for (int l = 0; l < source && static_cast<int>(out.size()) < fitted; ++l)
      for (int k = 0; k < whole + marks[l % 256] && static_cast<int>(out.size()) < fitted; ++k) out.push_back(l);
    while (static_cast<int>(out.size()) < fitted) out.push_back(source - 1);
    return out;
  }

  BitMap bm_;
};

// 640 x 480 on a 640 x 480 screen at YPosition 0: rows 0-479, top line first.
TEST_F(VgaView, SameSizeFillsTheScreenTopLineFirst) {
  use_board({"paradise"});
  BitMap& bm = image(640, 480, [](int x, int y) { return uint8_t(y * 3 + x); });
  bm.Origin = ORIGIN_BOTTOM_LEFT;  // storage row 0 is the bottom line
  ASSERT_EQ(vga_view_bitmap(bm, 0, 0), 1);
  EXPECT_EQ(vga().mode->number, 0x5F);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; x += 7) ASSERT_EQ(at(x, y), uint8_t((479 - y) * 3 + x)) << x << "," << y;
}

// 1200 wide on a 1024-wide screen: 1021 columns (218/256 of the width), the
// rest of the line untouched.
TEST_F(VgaView, ATooWideImageIsThinnedToWholeSteps) {
  use_board({"paradise"});
  vga_max_resolution = VGA_RES_1024X768;
  BitMap& bm = image(1200, 4, [](int x, int) { return uint8_t(x % 251 + 1); });
  ASSERT_EQ(vga_view_bitmap(bm, 0, 0), 1);
  ASSERT_EQ(vga().mode->width, 1024);
  const std::vector<int> columns = source_of(1200, 1024);
  ASSERT_EQ(columns.size(), 1021u);
  for (int x = 0; x < 1021; ++x) ASSERT_EQ(at(x, 767), columns[x] % 251 + 1) << x;
  for (int x = 1021; x < 1024; ++x) EXPECT_EQ(at(x, 767), 0) << x;
}

// 100 pixels to 250 (2 + 128/256 a pixel) and to 333 (3 + 82/256: 332
// fitted); lines likewise, the last line repeated to the height asked.
TEST_F(VgaView, EnlargingRepeatsPixelsByTheStepTable) {
  for (int target : {250, 333}) {
    SCOPED_TRACE(target);
    use_board({"paradise"});
    BitMap& bm = image(100, 100, [](int x, int y) { return uint8_t(x + (y % 2) * 100 + 1); });
    ASSERT_EQ(vga_view_bitmap(bm, int16_t(target), int16_t(target)), 1);
    const std::vector<int> columns = source_of(100, target), lines = source_of(100, target);
    EXPECT_EQ(columns.size(), target == 250 ? 250u : 332u);
    const int top = 480 - target;
    for (int j = 0; j < target; ++j) {
      int line = j < static_cast<int>(lines.size()) ? lines[j] : 99;
      for (int x = 0; x < target; ++x) {
        int want = x < static_cast<int>(columns.size()) ? columns[x] + (line % 2) * 100 + 1 : 0;
        ASSERT_EQ(at(x, top + j), want) << x << "," << j;
      }
    }
    EXPECT_EQ(at(0, top - 1), 0);
    bitmap_free(bm_);
  }
}

TEST_F(VgaView, ASizeThatComesToNothingIsOutOfRange) {
  use_board({"paradise"});
  BitMap& bm = image(1000, 10, [](int, int) { return uint8_t(5); });
  EXPECT_EQ(vga_view_bitmap(bm, 1, 0), ERR_OUT_OF_RANGE);
  EXPECT_EQ(vga_view_bitmap(bm, 0, -3), ERR_OUT_OF_RANGE);
}

TEST_F(VgaView, ADeepImageOnAnEightBitDisplayIsRefused) {
  use_board({"paradise"});
  BitMap deep;
  bitmap_init(deep, 8, 8, 24);
  ASSERT_EQ(bitmap_allocate(deep, STORE_ANY), ERR_OK);
  EXPECT_EQ(vga_view_bitmap(deep, 0, 0), ERR_TOO_MANY_COLORS);
  bitmap_free(deep);
  for (uint8_t v : vga().memory) ASSERT_EQ(v, 0);
}

TEST_F(VgaView, PositionsMoveTheImageUpAndRightAndClipIt) {
  use_board({"paradise"});
  BitMap& bm = image(10, 10, [](int, int) { return uint8_t(9); });
  bm.XPosition = 635;
  bm.YPosition = 475;
  ASSERT_EQ(vga_view_bitmap(bm, 0, 0), 1);
  // Rows 0-4 of the image lie above the screen and are not drawn; columns past 639 are cut.
  for (int y = 0; y < 5; ++y)
    for (int x = 635; x < 640; ++x) EXPECT_EQ(at(x, y), 9) << x << "," << y;
  EXPECT_EQ(at(634, 0), 0);
  EXPECT_EQ(at(635, 5), 0);
}

// Every hi-colour board paints a true-colour picture at both sizes through
// its own bank routine: the screen shows each pixel at the mode's depth.
TEST_F(VgaView, EveryHicolorBoardShowsATrueColourPictureAtBothSizes) {
  const Board boards[] = {{"ati", "", "", "hicolor"},      {"trident", "", "", "hicolor"},
                          {"everex", "", "", "hicolor"},   {"paradise", "", "", "speedstar"},
                          {"tseng4000", "", "", "sierra"}, {"tseng4000", "", "", "sierra,genoa-16m"}};
  for (const Board& board : boards) {
    for (int16_t index : {int16_t{VGA_RES_640X480}, int16_t{VGA_RES_800X600}}) {
      SCOPED_TRACE(std::string(board.name) + " " + board.variant + " index " + std::to_string(index));
      use_board(board);
      vga_max_resolution = index;
      const VgaSize size = vga_nominal_size(index);
      BitMap picture;
      bitmap_init(picture, size.width, size.height, 24);
      picture.Origin = ORIGIN_TOP_LEFT;
      ASSERT_EQ(bitmap_allocate(picture, STORE_ANY), ERR_OK);
      auto colour = [](int x, int y, int c) { return uint8_t(c == 0 ? x * 3 : c == 1 ? y * 5 : (x ^ y) + 7); };
      std::vector<uint8_t> row(picture.BytesPerLine);
      for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x)
          for (int c = 0; c < 3; ++c) row[3 * x + c] = colour(x, y, c);
        ASSERT_EQ(bitmap_put_row(picture, row.data(), y, picture.BytesPerLine), picture.BytesPerLine);
      }
      ASSERT_EQ(vga_view_bitmap(picture, 0, 0), 1);
      bitmap_free(picture);
      const ScreenPicture shown = render_screen();
      ASSERT_EQ(shown.width, size.width);
      ASSERT_EQ(shown.height, size.height);
      const bool exact = vga_display_bpp == 24;
      for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
          for (int c = 0; c < 3; ++c) {
            uint8_t want = colour(x, y, c);
            if (!exact) want = uint8_t((want >> 3) << 3 | want >> 5);
            ASSERT_EQ(shown.rgb[(size_t(y) * size.width + x) * 3 + c], want) << x << "," << y << " " << c;
          }
    }
  }
}

}  // namespace
