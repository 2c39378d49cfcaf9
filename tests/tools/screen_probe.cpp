// A small program on the stand-in PC for the end-to-end screen checks:
//   screen_probe text SECONDS    a coloured text screen, then a timed wait
//   screen_probe mode13 SECONDS  a 256-colour picture, then a timed wait
//   screen_probe hicolor SECONDS a true-colour picture on the default board's hi-colour screen
//   screen_probe key             waits for a key in text mode
//   screen_probe wait SECONDS    a timed wait without setting a mode
//   screen_probe targa SECONDS   a text screen and a picture on the TARGA board, then a timed wait
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/storage.h"
#include "display/console/console_wait.h"
#include "display/targa/targa_driver.h"
#include "display/console/text_console.h"
#include "display/vga/vga_bios.h"
#include "display/view/vga_view.h"
#include "platform/bus/address_space.h"
#include "platform/screen/console.h"
#include "platform/screen/keyboard.h"
#include "platform/machine.h"

namespace {

void text_screen() {
  console_set_video_mode(3, 0);
  platform::dos_print("Stand-in PC text screen\n\n");
  std::vector<uint16_t> cells;
  for (int attribute = 0; attribute < 128; ++attribute)
    cells.push_back(static_cast<uint16_t>(attribute << 8 | (attribute < 16 ? 'A' + attribute : 0xB0 + attribute % 3)));
  console_put_cells(static_cast<uint16_t>(cells.size()), 2 * 80 * 4, cells.data());
  std::vector<uint16_t> charset(256);
  for (int c = 0; c < 256; ++c) charset[c] = static_cast<uint16_t>(0x0F00 | c);
  console_put_cells(256, 2 * 80 * 8, charset.data());
  console_set_cursor(0, 2);
  platform::dos_print("Box: \xC9\xCD\xCD\xBB  Blocks: \xB0\xB1\xB2\xDB  Greek: \xE0\xE1\xE2\xE3");
}

void mode13_screen() {
  static_cast<void>(vga_set_bios_mode(0x13));  // the probe shows whatever mode took
  uint8_t palette[768];
  for (int i = 0; i < 256; ++i) {
    palette[3 * i] = static_cast<uint8_t>(i);
    palette[3 * i + 1] = static_cast<uint8_t>(255 - i);
    palette[3 * i + 2] = static_cast<uint8_t>((i * 4) & 0xFF);
  }
  vga_load_palette(palette);
  std::vector<uint8_t> row(320);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) row[x] = static_cast<uint8_t>((x + y) ^ (x >> 3));
    platform::address_copy_in(0xA000, static_cast<uint16_t>(y * 320), row.data(), 320);
  }
}

// Colour bars over a grey ramp, 5-5-5 words on the default 16-bit board.
int board_screen() {
  console_set_video_mode(3, 0);
  platform::dos_print("Stand-in PC with a TARGA board");
  if (!targa_open()) return 1;
  std::vector<uint16_t> row(512);
  for (int line = 0; line < 480; ++line) {
    for (int x = 0; x < 512; ++x) {
      int bar = x / 64, level = line * 31 / 479;
      row[x] = static_cast<uint16_t>(
          line < 240 ? ((bar & 4 ? 31 : 0) << 10 | (bar & 2 ? 31 : 0) << 5 | (bar & 1 ? 31 : 0)) : level * 0x0421);
    }
    targa_write_line(reinterpret_cast<const uint8_t*>(row.data()), 0, 511, static_cast<int16_t>(line), -1);
  }
  return 0;
}

// Red across, green down, blue in bars, painted as a BitMap.
int hicolor_screen() {
  BitMap bm;
  bitmap_init(bm, 640, 480, 24);
  bm.Origin = ORIGIN_TOP_LEFT;
  if (bitmap_allocate(bm, STORE_ANY) != 1) return 1;
  std::vector<uint8_t> row(bm.BytesPerLine);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      row[3 * x] = static_cast<uint8_t>(x * 255 / 639);
      row[3 * x + 1] = static_cast<uint8_t>(y * 255 / 479);
      row[3 * x + 2] = static_cast<uint8_t>(x / 80 % 2 ? 255 : y / 2);
    }
    if (bitmap_put_row(bm, row.data(), y, bm.BytesPerLine) < 0) break;
  }
  int result = vga_view_bitmap(bm, 0, 0);
  bitmap_free(bm);
  return result == 1 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  platform::machine_start();
  int16_t seconds = static_cast<int16_t>(argc > 2 ? std::atoi(argv[2]) : 0);
  if (std::strcmp(argv[1], "text") == 0) {
    text_screen();
    console_wait_seconds(seconds);
  } else if (std::strcmp(argv[1], "mode13") == 0) {
    mode13_screen();
    console_wait_seconds(seconds);
  } else if (std::strcmp(argv[1], "key") == 0) {
    console_set_video_mode(3, 0);
    platform::dos_print("Press a key");
    platform::bios_key_read();
  } else if (std::strcmp(argv[1], "wait") == 0) {
    console_wait_seconds(seconds);
  } else if (std::strcmp(argv[1], "hicolor") == 0) {
    if (hicolor_screen() != 0) return 1;
    console_wait_seconds(seconds);
  } else if (std::strcmp(argv[1], "targa") == 0) {
    if (board_screen() != 0) return 1;
    console_wait_seconds(seconds);
  } else {
    return 2;
  }
  return 0;
}
