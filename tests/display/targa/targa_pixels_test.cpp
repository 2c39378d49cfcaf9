#include "display/targa/targa_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/storage.h"
#include "formats/reader_contract.h"
#include "formats/tga/tga.h"
#include "platform/bus/port_bus.h"
#include "tests/display/targa/targa_fixture.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tga_bytes.h"

namespace {

using TargaPixels = TargaTest;

BitMap palette_record(int bpp) {
  BitMap bm;
  bitmap_init(bm, 16, 1, bpp);
  for (int i = 0; i < 256; ++i) {
    bm.Palette[3 * i] = static_cast<uint8_t>(i);         // R
    bm.Palette[3 * i + 1] = static_cast<uint8_t>(0x80);  // G
    bm.Palette[3 * i + 2] = static_cast<uint8_t>(255 - i);
  }
  return bm;
}

// One row per case onto board line 0: what the board keeps for each pixel.
TEST_F(TargaPixels, RowsBecomeTheBoardsPixels) {
  struct Case {
    const char* board;
    int bpp;
    uint8_t order;
    std::vector<uint8_t> row;
    int n;
    std::vector<std::vector<uint8_t>> want;  // board bytes of pixels 0.. (B, G, R then a 0 on a 24-bit board)
  };
  const Case cases[] = {
      // An index becomes B, G, R from the palette, then a 5-5-5 word.
      {"16", 8, COLOR_ORDER_RGB, {0xF8, 0x08}, 2, {{0x00, 0x7E}, {0x1E, 0x06}}},
      // B, G, R stays as it is, widened with a zero fourth byte.
      {"32", 24, COLOR_ORDER_BGR, {1, 2, 3, 4, 5, 6}, 2, {{1, 2, 3, 0}, {4, 5, 6, 0}}},
      {"32", 24, COLOR_ORDER_RGB, {1, 2, 3}, 1, {{3, 2, 1, 0}}},
      {"24", 32, COLOR_ORDER_RGB, {1, 2, 3, 9}, 1, {{3, 2, 1, 0}}},
      // Ten 1-bit pixels: 8 and 9 are bits 7 and 6 of the second byte.
      {"24",
       1,
       COLOR_ORDER_RGB,
       {0x01, 0x80},
       10,
       {{255, 0x80, 0},
        {255, 0x80, 0},
        {255, 0x80, 0},
        {255, 0x80, 0},
        {255, 0x80, 0},
        {255, 0x80, 0},
        {255, 0x80, 0},
        {254, 0x80, 1},
        {254, 0x80, 1},
        {255, 0x80, 0}}},
      // Three 4-bit pixels: high nibble, low nibble, high nibble of byte 1.
      {"24", 4, COLOR_ORDER_RGB, {0x12, 0x30}, 3, {{254, 0x80, 1}, {253, 0x80, 2}, {252, 0x80, 3}}},
      {"24", 2, COLOR_ORDER_RGB, {0x1B}, 4, {{255, 0x80, 0}, {254, 0x80, 1}, {253, 0x80, 2}, {252, 0x80, 3}}},
      // One byte a pixel: the average of B, G and R.
      {"8", 24, COLOR_ORDER_BGR, {10, 20, 60}, 1, {{30}}},
      {"8", 16, COLOR_ORDER_RGB, {0x1F, 0x00}, 1, {{88}}},
  };
  for (const Case& c : cases) {
    use_board(c.board);
    ASSERT_TRUE(targa_open());
    BitMap bm = palette_record(c.bpp);
    bm.ColorOrder = c.order;
    std::vector<uint8_t> row = c.row;
    row.resize(4 * c.n + 4);
    EXPECT_EQ(targa_put_bitmap_row(bm, row.data(), c.n, 0), 1);
    for (size_t x = 0; x < c.want.size(); ++x) {
      std::vector<uint8_t> kept = board_pixel(static_cast<int>(x), 0);
      if (kept.size() == 4 && c.want[x].size() == 3) { EXPECT_EQ(kept.back(), 0); }
      kept.resize(c.want[x].size());
      EXPECT_EQ(kept, c.want[x]) << c.board << " " << c.bpp << " pixel " << x;
    }
  }
}

TEST_F(TargaPixels, RowGoesToTheRecordsPositionCountedFromTheBottom) {
  ASSERT_TRUE(targa_open());
  BitMap bm = palette_record(16);
  bm.XPosition = 5;
  bm.YPosition = 7;
  std::vector<uint8_t> row = {0x34, 0x12, 0, 0, 0, 0};
  EXPECT_EQ(targa_put_bitmap_row(bm, row.data(), 1, 2), ERR_OK);
  EXPECT_EQ(board_pixel(5, 9), (std::vector<uint8_t>{0x34, 0x12}));
}

TEST_F(TargaPixels, NoOpenBoardRefusesRowsAndBoardLoads) {
  BitMap bm = palette_record(8);
  std::vector<uint8_t> row(64, 1);
  EXPECT_EQ(targa_put_bitmap_row(bm, row.data(), 4, 0), ERR_UNSUPPORTED);  // never started
  use_board("none");
  EXPECT_FALSE(targa_open());
  EXPECT_EQ(targa_put_bitmap_row(bm, row.data(), 4, 0), ERR_UNSUPPORTED);

  ScratchDir dir;
  std::string path = dir.write("g.tga", tga_header({.type = 3, .width = 2, .height = 1, .depth = 8}) + "ab");
  BitMap loaded;
  EXPECT_EQ(tga_load_targa(path.c_str(), loaded, LOAD_TO_TARGA, STORE_ANY, 0, 0), ERR_UNSUPPORTED);
}

// The readers' board target writes each row as it is read, bottom line at line 0.
TEST_F(TargaPixels, BoardLoadShowsRowsWhileReading) {
  use_board("8");
  ASSERT_TRUE(targa_open());
  ScratchDir dir;
  // Grey, 2 x 3, top line first: rows 10, 20, 30.
  std::string path =
      dir.write("g.tga", tga_header({.type = 3, .width = 2, .height = 3, .depth = 8, .descriptor = 0x20}) +
                             std::string{10, 10, 20, 20, 30, 30});
  BitMap bm;
  ASSERT_EQ(tga_load_targa(path.c_str(), bm, LOAD_TO_TARGA, STORE_ANY, 0, 0), ERR_OK);
  EXPECT_EQ(board_pixel(1, 0), std::vector<uint8_t>{30});
  EXPECT_EQ(board_pixel(1, 2), std::vector<uint8_t>{10});
  bitmap_free(bm);
}

TEST_F(TargaPixels, ReadPixelsGivesRowsBackInTheirOwnSize) {
  for (const char* board : {"24", "16"}) {
    use_board(board);
    ASSERT_TRUE(targa_open());
    std::vector<uint8_t> row(3 * 512);
    for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i * 7);
    int bytes = targa_board->bytes_per_pixel;
    targa_write_row(row.data(), 0, 512, 300, bytes);
    std::vector<uint8_t> back(bytes * 512);
    targa_read_pixels(back.data(), 0, 512, 300, bytes);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), row.begin())) << board;
  }
}

TEST_F(TargaPixels, DecoderCallbacksAddressTheWindowByThePixelsRealSize) {
  struct Case {
    const char* board;
    int16_t screen_width, x, y;
    uint16_t offset;
    int16_t page;
  };
  // A 24-bit board's pixels take 4 bytes: line 1 starts 2 KB on, as on a 32-bit board.
  for (const Case& c :
       {Case{"16", 512, 0, 1, 0x0400, 0}, Case{"24", 512, 0, 1, 0x0800, 0}, Case{"32", 512, 3, 17, 0x080C, 1},
        Case{"8", 512, 700, 70, 0x0EBC, 1}, Case{"32", 1024, 9, 33, 0x0810, 2}}) {
    use_board(c.board);
    ASSERT_TRUE(targa_open());
    targa_screen_width = c.screen_width;
    uint16_t offset = 0;
    int16_t page = 0;
    targa_address_cb(&offset, &page, c.x, c.y, -1);
    EXPECT_EQ(offset, c.offset) << c.board << " " << c.x << "," << c.y;
    EXPECT_EQ(page, c.page) << c.board << " " << c.x << "," << c.y;
  }
  platform::port_trace_start();
  targa_page_select_cb(5);
  EXPECT_EQ(platform::port_trace_stop(), (std::vector<platform::PortAccess>{{0xA22, 5, 8, true}}));
  EXPECT_EQ(targa_board->page, -1);  // the driver's mirror is not the decoder's
}

}  // namespace
