/*
 * Copies a rectangle of the current screen into a new BitMap. It first works out which mode is on
 * and has the matching bank routine installed, then cuts the rectangle to the screen, allocates
 * the BitMap, and reads and stores the rows from the top down. Once the BitMap is allocated, a
 * failure frees it before returning.
 */
#include "display/view/vga_capture.h"

#include "core/errors.h"
#include "core/palette.h"
#include "core/storage.h"
#include "display/vga/display_settings.h"
#include "display/vga/hicolor_state.h"
#include "display/view/svga_mode.h"
#include "display/svga/svga_mode_table.h"
#include "display/vga/vga_bios.h"
#include "display/svga/vga_detect.h"
#include "display/view/vga_spans.h"
#include "platform/memory/heap_buffer.h"

namespace {

// Sizes are in pixels; the defaults describe a 256-colour screen, which is why the chip branch
// below fills in just type and size.
struct Screen {
  uint16_t type = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  int bytes_per_pixel = 1;
  int bits_per_pixel = 8;
};

// The hi-colour mode on, mode 13h, or a 256-colour mode the chip's set-up
// knows (which installs its bank routine); false for any other mode.
bool screen_in_force(Screen& s) {
  if (vga_hicolor_mode_set == 1) {
    VgaSize size = vga_nominal_size(vga_hicolor_mode_index);
    uint16_t width = size.width, height = size.height;
    // Called for its side effect: the type it returns is overwritten on the next line and its size
    // is dropped. It also rewrites vga_max_resolution.
    svga_pick_mode(&s.type, &width, &height);  // the family's bank routine
    s = {VGA_SCREEN_BANKED, size.width, size.height, vga_hicolor_rgb != 0 ? 3 : 2, vga_hicolor_rgb != 0 ? 24 : 16};
    return true;
  }
  // Bit 7 is the BIOS's flag for keeping the screen memory, not part of the mode number.
  uint8_t mode = platform::reg_low(vga_int10(0x0F00).ax) & 0x7F;
  if (mode == 0x13) {
    s = {VGA_SCREEN_MODE13, 320, 200, 1, 8};
    return true;
  }
  VgaAdapterInfo info{};
  vga_detect_adapter(&info);
  SvgaSetupFn setup = svga_chip_setup(info.chip);
  if (setup == nullptr || setup(mode, &s.width, &s.height) <= 0) return false;
  s.type = VGA_SCREEN_BANKED;
  return true;
}

int16_t read_span(const Screen& s, uint8_t* row, int y, int x, int width) {
  const int b = s.bytes_per_pixel;
  if (s.type == VGA_SCREEN_MODE13) return vga13_read_span(row, y, x, width, s.width, s.height);
  // Banked spans are counted in bytes: x 10 on a 16-bit screen starts at byte 20.
  return svga_read_span(row, y, x * b, width * b, s.width * b, s.height);
}

}  // namespace

ErrorCode vga_capture_bitmap(BitMap& bm, int16_t x, int16_t y, int16_t width, int16_t height) {
  Screen s;
  if (!screen_in_force(s) || x < 0 || y < 0 || x >= s.width || y >= s.height) return ERR_OUT_OF_RANGE;
  // x is already known to lie on the screen, so at least one pixel remains: x 300 and width 50 on
  // a 320-pixel screen give 20.
  if (width < 1 || x + width > s.width) width = static_cast<int16_t>(s.width - x);
  if (height < 1 || y + height > s.height) height = static_cast<int16_t>(s.height - y);
  bitmap_init(bm, width, height, s.bits_per_pixel);
  if (ErrorCode result = bitmap_allocate(bm, STORE_ANY); result != ERR_OK) return result;
  bm.Origin = ORIGIN_TOP_LEFT;
  bm.ColorOrder = COLOR_ORDER_RGB;
  vga_read_palette(bm.Palette.data());
  // BytesPerLine belongs to the BitMap, so it has to be set up before this buffer can be sized.
  platform::HeapBuffer row(bm.BytesPerLine);
  if (!row.ok()) {
    bitmap_free(bm);
    return ERR_NO_MEMORY;
  }
  for (int i = 0; i < height; ++i) {
    read_span(s, row.data(), y + i, x, width);
    if (int stored = bitmap_put_row(bm, row.data(), i, bm.BytesPerLine); stored < 0) {
      bitmap_free(bm);
      return failure_code(stored);
    }
  }
  if (palette_is_grey(bm.Palette.data(), 256)) bm.Flags |= BMF_GREY;
  return ERR_OK;
}
