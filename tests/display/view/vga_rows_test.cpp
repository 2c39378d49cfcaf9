/*
 * Writes single picture rows to an emulated board with vga_put_bitmap_row and the span routines
 * beneath it, then reads video memory to see which bytes landed where. Most tests first set up an
 * 8-bit screen, then describe a picture with record, and pass both along with a row of bytes and
 * the packed picture size. A picture is anchored at the screen's bottom left, so the single row of
 * a one-line picture appears on the last screen line, 479 of a 480-line screen. The closing tests
 * leave out the bank set-up to pin down what is refused.
 */
#include "display/view/vga_rows.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "core/errors.h"
#include "display/vga/display_settings.h"
#include "display/svga/svga_bank.h"
#include "display/view/svga_mode.h"
#include "display/vga/vga_bios.h"
#include "display/view/vga_spans.h"
#include "platform/bus/port_bus.h"
#include "platform/video/vga.h"
#include "tests/display/adapter_fixture.h"

using namespace platform;

namespace {

// Filled through pointers by svga_pick_mode and then handed, field by field, to
// vga_put_bitmap_row.
struct Screen {
  uint16_t type = 0, width = 0, height = 0;
};

class VgaRows : public AdapterTest {
 protected:
  // The board's 8-bit mode of the index, and its screen.
  static Screen eight_bit_screen(const Board& board, int16_t index) {
    use_board(board);
    vga_set_resolution(index);
    Screen s;
    // The nominal size is looked up from vga_max_resolution, so this has to follow
    // vga_set_resolution; svga_pick_mode then receives the addresses and may replace the values.
    VgaSize n = vga_nominal_size(vga_max_resolution);
    s.width = n.width;
    s.height = n.height;
    svga_pick_mode(&s.type, &s.width, &s.height);
    return s;
  }
  // Only describes a picture: no storage is allocated, the pixels come from the caller's row, and
  // nothing needs freeing. The palette's blue wraps at 256, so entry 200 is (200, 55, 120).
  static BitMap record(int width, int height, int bpp) {
    BitMap bm;
    bitmap_init(bm, width, height, bpp);
    for (int i = 0; i < 256; ++i) {
      bm.Palette[3 * i] = static_cast<uint8_t>(i);
      bm.Palette[3 * i + 1] = static_cast<uint8_t>(255 - i);
      bm.Palette[3 * i + 2] = static_cast<uint8_t>(i * 7);
    }
    return bm;
  }
  // Packs the width into the low 16 bits and the height into the high 16; 640 x 480 gives
  // 0x01E00280.
  static uint32_t size(int width, int height) {
    return static_cast<uint32_t>(width) | static_cast<uint32_t>(height) << 16;
  }
};

// Line 102 of a 640-byte screen starts at 65280: the row is split, bank 0
// takes 256 bytes and bank 1 the rest; every other row switches once.
TEST_F(VgaRows, ARowCrossingABankEndIsSplitThere) {
  Screen s = eight_bit_screen({"tseng4000"}, VGA_RES_640X480);
  ASSERT_EQ(s.type, VGA_SCREEN_BANKED);
  ASSERT_EQ(s.width, 640);
  BitMap bm = record(640, 480, 8);
  std::vector<uint8_t> row(640);
  std::iota(row.begin(), row.end(), uint8_t{1});
  for (int line : {101, 102, 103}) {
    port_trace_start();
    ASSERT_EQ(vga_put_bitmap_row(bm, row.data(), size(640, 480), line, s.type, s.width, s.height), VGA_ROW_SHOWN);
    std::vector<uint8_t> selects;
    // Keeps the bank selects in the order they were written. A row is expected to select its bank
    // even when the row before left the same one set.
    for (const PortAccess& a : port_trace_stop())
      if (a.write && a.port == 0x3CD) selects.push_back(static_cast<uint8_t>(a.value));
    const std::vector<uint8_t> expected = line == 102  ? std::vector<uint8_t>{0x00, 0x11}
                                          : line < 102 ? std::vector<uint8_t>{0x00}
                                                       : std::vector<uint8_t>{0x11};
    EXPECT_EQ(selects, expected) << line;
    const uint8_t* shown = vga().memory.data() + line * 640;
    EXPECT_TRUE(std::equal(row.begin(), row.end(), shown)) << line;
  }
}

TEST_F(VgaRows, ALeftPositionClipsTheRowsStart) {
  Screen s = eight_bit_screen({"tseng4000"}, VGA_RES_640X480);
  BitMap bm = record(20, 1, 8);
  bm.XPosition = -5;
  std::vector<uint8_t> row(20);
  std::iota(row.begin(), row.end(), uint8_t{1});
  std::vector<uint8_t>& memory = vga().memory;
  ASSERT_EQ(vga_put_bitmap_row(bm, row.data(), size(20, 1), 0, s.type, s.width, s.height), VGA_ROW_SHOWN);
  const uint8_t* last_row = memory.data() + 479 * 640;
  // Five pixels fall off the left edge, so row[5] lands in column 0 and the remaining 15 fill
  // columns 0 to 14; column 15 must stay untouched.
  EXPECT_TRUE(std::equal(row.begin() + 5, row.end(), last_row));
  EXPECT_EQ(last_row[15], 0);
  EXPECT_EQ(memory[478 * 640 + 639], 0);  // nothing wrapped into the row above
}

// 1- and 4-bit rows end at their width, inside the source byte.
TEST_F(VgaRows, PackedRowsPaintExactlyTheirWidth) {
  Screen s = eight_bit_screen({"tseng4000"}, VGA_RES_640X480);
  std::vector<uint8_t>& memory = vga().memory;
  for (int bpp : {1, 4}) {
    // A non-zero background shows a write beyond the third pixel, even one of value 0.
    std::fill(memory.begin(), memory.end(), 0xEE);
    BitMap bm = record(3, 1, bpp);
    // Every source bit is set, so the unused pixels in the last byte would show up if they were
    // painted.
    const uint8_t row[2] = {0xFF, 0xFF};
    ASSERT_EQ(vga_put_bitmap_row(bm, row, size(3, 1), 0, s.type, s.width, s.height), VGA_ROW_SHOWN);
    const uint8_t* shown = memory.data() + 479 * 640;
    uint8_t lit = bpp == 1 ? 1 : 15;
    EXPECT_EQ(std::vector<uint8_t>(shown, shown + 4), (std::vector<uint8_t>{lit, lit, lit, 0xEE})) << bpp;
  }
}

TEST_F(VgaRows, DeepRowsOnAnEightBitDisplayWriteNothing) {
  Screen s = eight_bit_screen({"tseng4000"}, VGA_RES_640X480);
  vga_display_bpp = 8;
  // Sized for the deepest case, 16 pixels of 4 bytes.
  std::vector<uint8_t> row(4 * 16, 0x77);
  for (int bpp : {16, 24, 32}) {
    BitMap bm = record(16, 1, bpp);
    EXPECT_EQ(vga_put_bitmap_row(bm, row.data(), size(16, 1), 0, s.type, s.width, s.height), VGA_ROW_NOT_SHOWN) << bpp;
  }
  // A 2-bit row is answered as shown, unlike the deep ones, yet it writes nothing either: the
  // check below covers all four rows.
  BitMap two = record(16, 1, 2);
  EXPECT_EQ(vga_put_bitmap_row(two, row.data(), size(16, 1), 0, s.type, s.width, s.height), VGA_ROW_SHOWN);
  for (uint8_t v : vga().memory) ASSERT_EQ(v, 0);
}

TEST_F(VgaRows, AtMost1024PixelsOfARowAreShown) {
  Screen s = eight_bit_screen({"tseng4000"}, VGA_RES_1024X768);
  ASSERT_EQ(s.width, 1024);
  BitMap bm = record(1200, 1, 8);
  std::vector<uint8_t> row(1200, 9);
  ASSERT_EQ(vga_put_bitmap_row(bm, row.data(), size(1200, 1), 0, s.type, s.width, s.height), VGA_ROW_SHOWN);
  const uint8_t* last_row = vga().memory.data() + 767 * 1024;
  EXPECT_EQ(std::count(last_row, last_row + 1024, 9), 1024);
  // The first byte after the last screen line, where pixel 1024 of the row would land if the row
  // were not cut.
  EXPECT_EQ(vga().memory[768 * 1024], 0);
}

// Each depth at each display depth, and the caller's row as it was.
TEST_F(VgaRows, EachDepthConvertsToTheDisplaysPixelsInItsOwnArea) {
  // One conversion: a two-pixel source row and the bytes expected in video memory. Palette entry
  // 200, (200, 55, 120), on a 16-bit display keeps five bits a colour, 25, 6 and 15, which pack to
  // 0x64CF and are stored low byte first as 0xCF, 0x64. Going from 16 to 24 bits, 31 becomes 248.
  struct Case {
    int bpp;
    uint8_t order;
    std::vector<uint8_t> row;
    uint16_t display;
    std::vector<uint8_t> shown;  // two pixels
  };
  // Palette entry i is (i, 255 - i, 7i).
  const Case cases[] = {
      {1, COLOR_ORDER_RGB, {0x40}, 8, {0, 1}},
      {4, COLOR_ORDER_RGB, {0x3C}, 8, {3, 12}},
      {8, COLOR_ORDER_RGB, {200, 7}, 8, {200, 7}},
      {8, COLOR_ORDER_RGB, {200, 7}, 16, {0xCF, 0x64, 0xE6, 0x03}},
      {8, COLOR_ORDER_RGB, {200, 7}, 24, {200, 55, 0x78, 7, 248, 49}},
      {4, COLOR_ORDER_RGB, {0x3C}, 24, {3, 252, 21, 12, 243, 84}},
      {16, COLOR_ORDER_BGR, {0x1F, 0x7C, 0xE0, 0x03}, 16, {0x1F, 0x7C, 0xE0, 0x03}},
      {16, COLOR_ORDER_BGR, {0x1F, 0x7C, 0xE0, 0x03}, 24, {248, 0, 248, 0, 248, 0}},
      {24, COLOR_ORDER_RGB, {255, 128, 8, 1, 2, 3}, 16, {0x01, 0x7E, 0x00, 0x00}},
      {24, COLOR_ORDER_BGR, {8, 128, 255, 3, 2, 1}, 16, {0x01, 0x7E, 0x00, 0x00}},
      {24, COLOR_ORDER_BGR, {8, 128, 255, 3, 2, 1}, 24, {255, 128, 8, 1, 2, 3}},
      {32, COLOR_ORDER_BGR, {8, 128, 255, 99, 3, 2, 1, 99}, 24, {255, 128, 8, 1, 2, 3}},
      {32, COLOR_ORDER_RGB, {255, 128, 8, 99, 1, 2, 3, 99}, 16, {0x01, 0x7E, 0x00, 0x00}},
  };
  Screen s = eight_bit_screen({"tseng4000"}, VGA_RES_640X480);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bpp) + " bits order " + std::to_string(c.order) + " on " + std::to_string(c.display));
    std::fill(vga().memory.begin(), vga().memory.end(), 0);
    // The display depth is a global that the row writer reads, so it is set for each case, after
    // the screen set-up.
    vga_display_bpp = c.display;
    BitMap bm = record(2, 1, c.bpp);
    bm.ColorOrder = c.order;
    std::vector<uint8_t> row = c.row;
    // Keeps a display line within the 640 bytes of the 8-bit mode: 320 pixels at 16 bits, 213 at
    // 24, where a line is 639 bytes.
    const int bytes = c.display / 8, width = s.width / bytes;
    ASSERT_EQ(vga_put_bitmap_row(bm, row.data(), size(2, 1), 0, s.type, width, s.height), VGA_ROW_SHOWN);
    EXPECT_EQ(row, c.row);
    const uint8_t* shown = vga().memory.data() + 479 * width * bytes;
    EXPECT_EQ(std::vector<uint8_t>(shown, shown + c.shown.size()), c.shown);
  }
}

TEST_F(VgaRows, PackingTakesThreeOrFourBytesAPixelInEitherOrder) {
  const uint8_t rgb[] = {0xFF, 0x08, 0x17, 0x00, 0x80, 0xF8};
  uint16_t out[2] = {0xAAAA, 0xAAAA};
  // Each byte loses its low three bits: 0xFF, 0x08, 0x17 give 31, 1, 2, packed as 0x7C22 with the
  // first byte on top.
  vga_pack_rgb555_row(out, rgb, 2, 3, 0);
  EXPECT_EQ(out[0], 0x7C22);
  EXPECT_EQ(out[1], 0x021F);
  // With order 1 the first byte goes to the low bits instead, so the same pixel packs to 0x083F.
  vga_pack_rgb555_row(out, rgb, 1, 3, 1);
  EXPECT_EQ(out[0], 0x083F);
  out[0] = 0xAAAA;
  // Two bytes a pixel is not a size it packs, so the output keeps its old value.
  vga_pack_rgb555_row(out, rgb, 1, 2, 0);
  EXPECT_EQ(out[0], 0xAAAA);
}

// Without a set-up nothing switches banks: the span refuses and writes nothing.
TEST_F(VgaRows, SpansRefuseWithoutABankRoutine) {
  use_board({"vga"});
  ASSERT_EQ(vga_set_bios_mode(0x13), ERR_OK);
  const uint8_t bytes[4] = {1, 2, 3, 4};
  uint8_t back[4] = {};
  EXPECT_EQ(svga_write_span(bytes, 0, 0, 4, 640, 480), ERR_UNSUPPORTED);
  EXPECT_EQ(svga_read_span(back, 0, 0, 4, 640, 480), ERR_UNSUPPORTED);
  for (uint8_t v : vga().memory) ASSERT_EQ(v, 0);
  // Mode 13h needs none; its spans are cut at the line's ends and rows off the screen are left.
  EXPECT_EQ(vga13_write_span(bytes, 199, 318, 4, 320, 200), ERR_OK);
  EXPECT_EQ(vga13_write_span(bytes, 200, 0, 4, 320, 200), ERR_OK);
  // Starting two columns left of the screen drops bytes 1 and 2; byte 3 lands in column 0.
  EXPECT_EQ(vga13_write_span(bytes, 5, -2, 4, 320, 200), ERR_OK);
  EXPECT_EQ(vga().memory[199 * 320 + 318], 1);
  EXPECT_EQ(vga().memory[199 * 320 + 319], 2);
  // Just past the visible screen, where both the tail of the row 199 span and the row 200 span
  // would have landed.
  EXPECT_EQ(vga().memory[200 * 320], 0);
  EXPECT_EQ(vga().memory[5 * 320], 3);
  EXPECT_EQ(vga().memory[4 * 320 + 319], 0);
  EXPECT_EQ(vga13_read_span(back, 199, 318, 4, 320, 200), ERR_OK);
  EXPECT_EQ(back[0], 1);
  EXPECT_EQ(back[1], 2);
}

// The row writer used to answer 1 over a refused span, so a view or a load
// reported success over a screen left blank.
TEST_F(VgaRows, ARowOnABankedScreenWithoutABankRoutineIsRefused) {
  use_board({"vga"});
  ASSERT_EQ(vga_set_bios_mode(0x13), ERR_OK);
  BitMap bm = record(16, 1, 8);
  std::vector<uint8_t> row(16, 7);
  // The type passed in chooses the way the row is written, not the mode the board is in: the same
  // row is refused as banked and shown as mode 13h below.
  EXPECT_EQ(vga_put_bitmap_row(bm, row.data(), size(16, 1), 0, VGA_SCREEN_BANKED, 640, 480), VGA_ROW_REFUSED);
  for (uint8_t v : vga().memory) ASSERT_EQ(v, 0);
  EXPECT_EQ(vga_put_bitmap_row(bm, row.data(), size(16, 1), 0, VGA_SCREEN_MODE13, 320, 200), VGA_ROW_SHOWN);
  EXPECT_EQ(vga().memory[199 * 320], 7);
}

}  // namespace
