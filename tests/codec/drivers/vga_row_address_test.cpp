#include "codec/drivers/vga_row_address.h"

#include <gtest/gtest.h>

#include "codec/codec.h"
#include "codec/drivers/codec_driver_state.h"
#include "display/targa/targa_driver.h"

namespace {

class VgaRowAddress : public ::testing::Test {
 protected:
  void TearDown() override {
    codec_reset();
    targa_screen_width = 512;
    targa_screen_height = 480;
  }
};

// Lines count up from the bottom (line 0 is the last row); a line whose rest
// from x runs past the 64 KB window's end says so.
TEST_F(VgaRowAddress, LinesFromTheBottomInTheBankWindow) {
  using Fn = void (*)(uint16_t*, int16_t*, int16_t, int16_t, int16_t);
  struct Case {
    Fn fn;
    int16_t width, height, x, y;
    uint16_t offset;
    int16_t bank;
    bool split;
  };
  const Case cases[] = {
      {decompress_vga_row_address_8, 320, 200, 0, 199, 0, 0, false},  // the top row of mode 13h
      {decompress_vga_row_address_8, 320, 200, 5, 0, 199 * 320 + 5, 0, false},
      {decompress_vga_row_address_8, 640, 480, 0, 479 - 102, 0xFF00, 0, true},  // row 102 starts 256 bytes short
      {decompress_vga_row_address_8, 640, 480, 400, 479 - 102, 0x0090, 1, false},
      {decompress_vga_row_address_16, 640, 480, 0, 479 - 51, 0xFF00, 0, true},  // 1280-byte rows: row 51
      {decompress_vga_row_address_16, 640, 480, 128, 479 - 51, 0x0000, 1, false},
      {decompress_vga_row_address_16, 640, 480, 639, 0, 0x5FFE, 9, false},      // the last pixel
      {decompress_vga_row_address_24, 640, 480, 0, 479 - 34, 0xFF00, 0, true},  // 1920-byte rows: row 34
      {decompress_vga_row_address_24, 800, 600, 10, 599, 30, 0, false},
  };
  for (const Case& c : cases) {
    targa_screen_width = c.width;
    targa_screen_height = c.height;
    codec_screen.row_split = false;
    uint16_t offset = 0;
    int16_t bank = -1;
    c.fn(&offset, &bank, c.x, c.y, -1);
    EXPECT_EQ(offset, c.offset) << c.width << "x" << c.height << " " << c.x << "," << c.y;
    EXPECT_EQ(bank, c.bank) << c.width << "x" << c.height << " " << c.x << "," << c.y;
    EXPECT_EQ(codec_screen.row_split, c.split) << c.width << "x" << c.height << " " << c.x << "," << c.y;
  }
}

}  // namespace
