/*
 * Paints a known picture on an emulated VGA board, reads the screen back with vga_capture_bitmap,
 * and checks the record's size, depth, palette and pixels. Each test picks its board first, as the
 * board decides which depth the screen can have, and then shows a picture, because a capture needs
 * a graphics screen to read. The tests that loop over boards free their records at the end of a
 * round, so the next board starts with fresh ones.
 */
#include "display/view/vga_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/storage.h"
#include "display/vga/display_settings.h"
#include "display/console/text_console.h"
#include "display/view/vga_view.h"
#include "platform/screen/screen_renderer.h"
#include "platform/video/vga.h"
#include "tests/display/adapter_fixture.h"

using namespace platform;

namespace {

class VgaCapture : public AdapterTest {
 protected:
  // Runs bitmap_free on records that a test may have freed already or never allocated, so that
  // call has to accept both.
  void TearDown() override {
    bitmap_free(picture_);
    bitmap_free(captured_);
    AdapterTest::TearDown();
  }
  // A 24-bit picture of the screen's size, painted.
  void paint(int width, int height) {
    bitmap_init(picture_, width, height, 24);
    picture_.Origin = ORIGIN_TOP_LEFT;
    // A failed ASSERT returns from paint alone; the test body still runs on after it.
    ASSERT_EQ(bitmap_allocate(picture_, STORE_ANY), ERR_OK);
    std::vector<uint8_t> row(picture_.BytesPerLine);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // The bytes wrap at 256, so the pattern repeats every 256 pixels both ways; pixel (5, 3)
        // holds 5, 3, 6.
        row[3 * x] = uint8_t(x);
        row[3 * x + 1] = uint8_t(y);
        row[3 * x + 2] = uint8_t(x ^ y);
      }
      ASSERT_EQ(bitmap_put_row(picture_, row.data(), y, picture_.BytesPerLine), picture_.BytesPerLine);
    }
    ASSERT_EQ(vga_view_bitmap(picture_, 0, 0), 1);
  }
  BitMap picture_, captured_;
};

// AH 0 carries the mode number in AL, so only the high byte is compared there; the other values
// are matched as a whole AX.
bool sets_a_mode(const InterruptCall& c) {
  return c.vector == 0x10 && (c.ax >> 8 == 0x00 || c.ax == 0x00F0 || c.ax == 0x10F0 || c.ax == 0x6F05);
}

// The whole screen into a BitMap of the display's depth, as video memory
// holds it; no mode is set, nothing on the screen changes; painted again,
// it gives the same picture.
TEST_F(VgaCapture, ACaptureIsThePaintedPictureAndSetsNoMode) {
  struct Case {
    Board board;
    int bits;
  };
  for (const Case& c : {Case{{"ati", "", "", "hicolor"}, 16}, Case{{"paradise", "", "", "speedstar"}, 24}}) {
    SCOPED_TRACE(c.board.name);
    use_board(c.board);
    paint(640, 480);
    const ScreenPicture painted = render_screen();
    // Video memory is copied, so that a change made by the capture shows up below; the mode is
    // compared by its address.
    const std::vector<uint8_t> memory = vga().memory;
    const VideoMode* mode = vga().mode;
    // Tracing starts only after paint, so interrupts issued while showing the picture are not
    // counted against the capture.
    interrupt_trace_start();
    ASSERT_EQ(vga_capture_bitmap(captured_, 0, 0, 0, 0), 1);
    for (const InterruptCall& call : interrupt_trace_stop()) EXPECT_FALSE(sets_a_mode(call)) << std::hex << call.ax;
    EXPECT_EQ(vga().mode, mode);
    EXPECT_EQ(vga().memory, memory);
    EXPECT_EQ(captured_.Width, 640);
    EXPECT_EQ(captured_.Height, 480);
    EXPECT_EQ(captured_.BitsPerPixel, c.bits);
    EXPECT_EQ(captured_.Origin, ORIGIN_TOP_LEFT);
    // 1280 bytes at 16 bits and 1920 at 24. Only these are compared, since the record's
    // BytesPerLine need not equal the screen's line.
    const size_t line = size_t{640} * static_cast<size_t>(c.bits / 8);
    std::vector<uint8_t> row(captured_.BytesPerLine);
    for (int y = 0; y < 480; ++y) {
      ASSERT_EQ(bitmap_get_row(captured_, row.data(), y, captured_.BytesPerLine), captured_.BytesPerLine);
      ASSERT_TRUE(std::equal(row.begin(), row.begin() + static_cast<long>(line), memory.begin() + y * line)) << y;
    }
    console_set_video_mode(3, 0);  // the capture's storage lives on with the machine
    ASSERT_EQ(vga_view_bitmap(captured_, 0, 0), 1);
    EXPECT_TRUE(render_screen() == painted);
    bitmap_free(picture_);
    bitmap_free(captured_);
  }
}

// An 8-bit screen takes the DAC as the palette; mode 13h through its own spans.
TEST_F(VgaCapture, EightBitScreensKeepTheirPalette) {
  for (const char* board : {"paradise", "vga"}) {
    SCOPED_TRACE(board);
    use_board({board});
    BitMap grey;
    bitmap_init(grey, 64, 32, 8);
    grey.Origin = ORIGIN_TOP_LEFT;
    // Entry 7 becomes (4, 4, 4). Multiples of 4 survive the DAC's six bits per colour unchanged,
    // so the palettes can be compared exactly.
    for (int i = 0; i < 768; ++i) grey.Palette[i] = uint8_t(i / 3 & 0xFC);
    ASSERT_EQ(bitmap_allocate(grey, STORE_ANY), ERR_OK);
    std::vector<uint8_t> row(grey.BytesPerLine);
    for (int x = 0; x < 64; ++x) row[x] = uint8_t(x * 4);
    for (int y = 0; y < 32; ++y) ASSERT_EQ(bitmap_put_row(grey, row.data(), y, grey.BytesPerLine), grey.BytesPerLine);
    ASSERT_EQ(vga_view_bitmap(grey, 0, 0), 1);
    const VgaSize screen = vga().mode->number == 0x13 ? VgaSize{320, 200} : VgaSize{640, 480};
    ASSERT_EQ(vga_capture_bitmap(captured_, 0, int16_t(screen.height - 32), 64, 32), 1);
    EXPECT_EQ(captured_.BitsPerPixel, 8);
    EXPECT_TRUE(captured_.Flags & BMF_GREY);
    EXPECT_TRUE(std::equal(grey.Palette.begin(), grey.Palette.end(), captured_.Palette.begin()));
    std::vector<uint8_t> back(captured_.BytesPerLine);
    // One row is enough, as all 32 were written with the same bytes.
    ASSERT_EQ(bitmap_get_row(captured_, back.data(), 31, captured_.BytesPerLine), captured_.BytesPerLine);
    EXPECT_TRUE(std::equal(row.begin(), row.begin() + 64, back.begin()));
    bitmap_free(grey);
    bitmap_free(captured_);
  }
}

TEST_F(VgaCapture, SizesBelowOneOrPastTheEdgeReachTheEdge) {
  use_board({"paradise", "", "", "speedstar"});
  paint(64, 64);
  // A width of 0 runs from column 100 to the edge, 640 - 100 = 540; a height of 1000 is cut to
  // 480.
  ASSERT_EQ(vga_capture_bitmap(captured_, 100, 0, 0, 1000), 1);
  EXPECT_EQ(captured_.Width, 540);
  EXPECT_EQ(captured_.Height, 480);
}

TEST_F(VgaCapture, APositionOffTheScreenOrNoGraphicsScreenIsOutOfRange) {
  use_board({"paradise", "", "", "speedstar"});
  paint(64, 64);
  for (auto [x, y] : {std::pair{640, 0}, {0, 480}, {-1, 0}, {0, -1}})
    EXPECT_EQ(vga_capture_bitmap(captured_, int16_t(x), int16_t(y), 0, 0), ERR_OUT_OF_RANGE) << x << "," << y;
  // Text mode leaves no graphics screen, so even position 0, 0 is refused.
  console_set_video_mode(3, 0);
  EXPECT_EQ(vga_capture_bitmap(captured_, 0, 0, 0, 0), ERR_OUT_OF_RANGE);
  EXPECT_FALSE(captured_.Flags & BMF_ALLOCATED);
}

}  // namespace
