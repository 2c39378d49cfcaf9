/*
 * Connects the format readers to the VGA display by filling the function pointers of
 * reader_display. The small adapters in between convert the readers' int arguments to the 16-bit
 * types of the display code and back. Installing must come before a load that shows its rows.
 */
#include "display/view/vga_reader_display.h"

#include <cstdint>

#include "display/vga/display_settings.h"
#include "display/hicolor/hicolor_mode.h"
#include "display/view/svga_mode.h"
#include "display/vga/vga_bios.h"
#include "display/view/vga_rows.h"
#include "display/view/vga_screen.h"
#include "formats/reader_contract.h"

namespace {

int try_hicolor(int* type, int* width, int* height) {
  uint16_t t = static_cast<uint16_t>(*type), w = static_cast<uint16_t>(*width), h = static_cast<uint16_t>(*height);
  int result = vga_try_hicolor_mode(&t, &w, &h);
  *type = t;
  *width = w;
  *height = h;
  return result;
}

// Asks again for the index already stored, which does nothing when its 8-bit graphics mode is on.
// The setter's result is ignored; success means that a screen is present afterwards.
bool set_resolution() {
  vga_set_resolution(vga_max_resolution);
  return vga_screen_present();
}

// The screen of the mode in force: the mode choice for the current index's
// nominal size.
void pick_mode(int* type, int* width, int* height) {
  VgaSize nominal = vga_nominal_size(vga_max_resolution);
  uint16_t t = 0, w = nominal.width, h = nominal.height;
  svga_pick_mode(&t, &w, &h);
  *type = t;
  *width = w;
  *height = h;
}

void put_row(BitMap& bm, const uint8_t* row, int width, int height, int line, int screen_type, int screen_width,
             int screen_height) {
  // The size travels in one word, width low and height high: 320 x 200 becomes 00C80140h.
  uint32_t size = static_cast<uint16_t>(width) | static_cast<uint32_t>(height) << 16;
  vga_put_bitmap_row(bm, row, size, line, screen_type, screen_width, screen_height);
}

}  // namespace

void vga_reader_display_install() {
  reader_display.vga_try_hicolor_mode = try_hicolor;
  reader_display.vga_set_resolution = set_resolution;
  reader_display.vga_load_palette = vga_load_palette;
  reader_display.svga_pick_mode = pick_mode;
  reader_display.vga_put_bitmap_row = put_row;
}
