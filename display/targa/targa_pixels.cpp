/*
 * Carries pixel rows between BitMap form and the TARGA board's memory window. A row going out is
 * turned into board colours, resized to the board's bytes per pixel and handed to
 * targa_write_line, while a row coming back is located by targa_line_span and copied out of the
 * window. The callbacks do the same page and offset arithmetic without touching pixels. Reading
 * back and the callbacks dereference targa_board, so targa_init must have run first.
 */
#include "display/targa/targa_pixels.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "core/errors.h"
#include "core/line_convert.h"
#include "core/palette.h"
#include "display/targa/targa_driver.h"
#include "formats/reader_contract.h"
#include "platform/bus/address_space.h"
#include "platform/memory/heap_buffer.h"
#include "platform/bus/port_bus.h"

namespace {

constexpr uint16_t kWindowMask = 0x7FFF;

// Pixels are packed from the high bits down: with bpp 4, pixel 3 starts at bit 12, so byte 1 is
// shifted right by 0 and masked with 15.
uint8_t packed_pixel(const uint8_t* row, int j, int bpp) {
  int bit = j * bpp;
  return static_cast<uint8_t>(row[bit >> 3] >> (8 - bpp - (bit & 7)) & ((1 << bpp) - 1));
}

// Palette pixels become B, G, R from the last pixel back, so that the row
// widens in place; true colour keeps its size. The row's new bytes per pixel.
int to_board_colours(const BitMap& bm, uint8_t* row, int n) {
  int bpp = bm.BitsPerPixel;
  if (bpp <= 8) {
    // Going forwards at 8 bits, pixel 0 would fill bytes 0-2 and destroy the indexes of pixels 1
    // and 2 before they were read.
    for (int j = n; j-- > 0;) {
      int index = bpp == 8 ? row[j] : packed_pixel(row, j, bpp);
      palette_get_rgb(bm.Palette.data(), index, row + 3 * j, 0);
    }
    return 3;
  }
  if (bpp == 16) return 2;
  int size = bpp == 32 ? 4 : 3;
  if (bm.ColorOrder == COLOR_ORDER_RGB)
    for (int j = 0; j < n; ++j) std::swap(row[size * j], row[size * j + 2]);
  return size;
}

// Shifts of 0, 1 and 2 give 1, 2 and 4 bytes for 8, 16 and 32 memory bits.
uint32_t memory_pixel_bytes() { return 1u << targa_board->memory_words; }

void show_reader_row(BitMap& bm, const uint8_t* row, int width, int line) {
  int32_t row_bytes = bitmap_row_bytes(width, bm.BitsPerPixel);
  // The copy exists because row is const and the conversion rewrites its input; 4 bytes per pixel
  // leave room for the widest result.
  size_t size = std::max<size_t>(std::max<int32_t>(row_bytes, 0), size_t(width) * 4);
  platform::HeapBuffer copy(size);
  if (!copy.ok()) return;
  std::memcpy(copy.data(), row, std::max<int32_t>(row_bytes, 0));
  // The seam is installed only while a board is open, so the row always goes.
  static_cast<void>(targa_put_bitmap_row(bm, copy.data(), width, line));
}

}  // namespace

ErrorCode targa_put_bitmap_row(BitMap& bm, uint8_t* row, int n, int line) {
  if (!targa_is_open()) return ERR_UNSUPPORTED;
  int size = to_board_colours(bm, row, n);
  int board_size = targa_board->bytes_per_pixel;
  if (size != board_size) line_convert_pixel_size(row, static_cast<uint32_t>(n), size, board_size);
  targa_write_row(row, bm.XPosition, n, static_cast<int16_t>(bm.YPosition + line), board_size);
  return ERR_OK;
}

void targa_write_row(const uint8_t* row, int16_t x, int n, int16_t y, int) {
  targa_write_line(row, x, static_cast<int16_t>(x + n - 1), y, -1);
}

void targa_read_pixels(uint8_t* destination, int16_t x, int n, int16_t y, int bytes) {
  const TargaBoard& b = *targa_board;
  uint16_t offset = 0;
  // This also selects the page. count can be less than n, and the rest of destination then stays
  // untouched.
  int count = targa_line_span(&offset, x, n, y, -1);
  uint32_t stored = memory_pixel_bytes();
  if (uint32_t(bytes) == stored) {
    platform::address_copy_out(b.memory_segment, offset, destination, uint32_t(count) * stored);
    return;
  }
  std::array<uint8_t, 512 * 4> line{};
  platform::address_copy_out(b.memory_segment, offset, line.data(), uint32_t(count) * stored);
  for (int i = 0; i < count; ++i) {
    uint8_t* out = destination + i * bytes;
    // Clearing first gives zeros in the bytes that board memory does not supply when bytes exceeds
    // stored.
    std::memset(out, 0, bytes);
    std::memcpy(out, &line[i * stored], std::min<uint32_t>(bytes, stored));
  }
}

void targa_address_cb(uint16_t* offset, int16_t* page, int16_t x, int16_t y, int16_t) {
  // The shift is the size a pixel takes in board memory: 24-bit pixels take 4 bytes.
  int s = targa_board->memory_words;
  if (targa_screen_width <= 512) {
    uint32_t address = uint32_t(y & 0x7F) << 9 | (x & 0x3FF);
    *offset = static_cast<uint16_t>((address << s) & kWindowMask);
    *page = static_cast<int16_t>((y & 0x3FF) >> (6 - s));
  } else {
    // Columns 2k and 2k + 1 share one 4-byte cell here, and 16 lines of 2048 bytes fill a page.
    uint32_t address = (uint32_t(y & 0x7F) << 9 | uint32_t(x & 0x7FE) >> 1) & 0x1FFF;
    *offset = static_cast<uint16_t>(address << 2);
    *page = static_cast<int16_t>((y & 0x3FF) >> 4);
  }
}

void targa_page_select_cb(uint16_t page) {
  platform::port_out(static_cast<uint16_t>(targa_board->io_base + 0x802), static_cast<uint8_t>(page));
}

void targa_reader_display_install(bool on) { reader_display.targa_put_bitmap_row = on ? show_reader_row : nullptr; }
