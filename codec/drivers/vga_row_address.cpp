/*
 * Turns a pixel's x and y into a linear byte address in display memory and cuts that into a 64 KB
 * bank and an offset; the three entry points differ only in their bytes per pixel.
 */
#include "codec/drivers/vga_row_address.h"

#include "codec/drivers/codec_driver_state.h"
#include "display/targa/targa_driver.h"

namespace {

constexpr uint32_t kWindowBytes = 0x10000;

void row_address(uint16_t* offset, int16_t* bank, int16_t x, int16_t y, uint32_t bytes) {
  const uint32_t width = static_cast<uint16_t>(targa_screen_width);
  const uint32_t row = static_cast<uint32_t>(targa_screen_height - 1 - y);
  const uint32_t linear = (static_cast<uint32_t>(x) + row * width) * bytes;
  *offset = static_cast<uint16_t>(linear);
  *bank = static_cast<int16_t>(linear >> 16);
  const uint32_t rest_of_line = (width - static_cast<uint32_t>(x)) * bytes;
  // The flag is only raised here, never cleared. At 640 pixels of 1 byte, row 102 starts at 65280;
  // 65280 + 640 passes 65536, so that line is split.
  if (*offset + rest_of_line > kWindowBytes) codec_screen.row_split = true;
}

}  // namespace

void decompress_vga_row_address_8(uint16_t* offset, int16_t* bank, int16_t x, int16_t y, int16_t) {
  row_address(offset, bank, x, y, 1);
}

void decompress_vga_row_address_16(uint16_t* offset, int16_t* bank, int16_t x, int16_t y, int16_t) {
  row_address(offset, bank, x, y, 2);
}

void decompress_vga_row_address_24(uint16_t* offset, int16_t* bank, int16_t x, int16_t y, int16_t) {
  row_address(offset, bank, x, y, 3);
}
