#include "codec/drivers/vga_output.h"

#include "codec/drivers/codec_driver_state.h"
#include "core/bitmap.h"
#include "core/color_mapping.h"
#include "display/vga/display_settings.h"
#include "display/view/svga_mode.h"
#include "display/vga/vga_bios.h"
#include "display/view/vga_spans.h"

namespace {

// The stage's rows are palette indexes or grey levels, so the screen is the
// 8-bit mode of the resolution index, with the palette in the DAC.
void open_screen(const uint8_t* palette) {
  CodecVgaOut& v = codec_vga;
  vga_display_bpp = 8;
  vga_set_resolution(vga_max_resolution);
  if (palette != nullptr) vga_load_palette(palette);
  const VgaSize nominal = vga_nominal_size(vga_max_resolution);
  uint16_t type = 0, width = nominal.width, height = nominal.height;
  svga_pick_mode(&type, &width, &height);
  v.adapter_kind = static_cast<int16_t>(type);
  v.screen_width = static_cast<int16_t>(width);
  v.screen_height = static_cast<int16_t>(height);
}

// One row of width bytes at the stage's row counter, which counts image
// lines up from the bottom and steps whether the row is on the screen or not.
// ERR_UNSUPPORTED: a banked screen whose set-up installed no bank routine.
ErrorCode write_screen_row(const uint8_t* row, uint16_t width) {
  CodecVgaOut& v = codec_vga;
  const int screen_row = v.screen_height - v.pos_y - 1 - v.row;
  ErrorCode written = ERR_OK;
  if (v.adapter_kind == VGA_SCREEN_BANKED)
    written = svga_write_span(row, screen_row, v.pos_x, width, v.screen_width, v.screen_height);
  else if (v.adapter_kind == VGA_SCREEN_MODE13)
    written = vga13_write_span(row, screen_row, v.pos_x, width, v.screen_width, v.screen_height);
  v.row = static_cast<int16_t>(v.row + v.direction);
  return written;
}

}  // namespace

ErrorCode codec_vga_open(const uint8_t* palette, int16_t kind, int16_t output_kind, int16_t x, int16_t y,
                         int16_t direction) {
  CodecVgaOut& v = codec_vga;
  v.kind = kind;
  v.pos_x = x;
  v.pos_y = y;
  v.direction = direction;
  v.no_map = 1;
  if (palette != nullptr && kind != CODEC_VGA_GREY) {
    optimize_build_key_table(palette, 256);
    v.no_map = 0;
  }
  if (output_kind == CODEC_VGA_TO_SCREEN) {
    open_screen(palette);
    // The first row is the image's last line for bottom-up files, its top line for top-down ones.
    v.row = static_cast<int16_t>(direction < 0 ? codec_driver.height - 1 : 0);
  }
  return ERR_OK;
}

ErrorCode codec_vga_write_rows(uint8_t* const* rows, uint16_t width, uint16_t count, int16_t output_kind) {
  const CodecVgaOut& v = codec_vga;
  for (uint16_t i = 0; i < count; ++i) {
    uint8_t* row = rows[i];
    if (v.no_map == 0) {
      // Each index lands at or before the pixel it came from, so mapping in place is safe.
      optimize_map_row(row, width, 24, row, 256, COLOR_ORDER_BGR);
    } else if (v.kind == CODEC_VGA_GREY) {
      for (uint32_t x = 0; x < width; ++x) row[x] = row[3 * x];
    }
    if (output_kind != CODEC_VGA_TO_SCREEN) continue;
    if (ErrorCode written = write_screen_row(row, width); written != ERR_OK) return written;
  }
  return ERR_OK;
}

void codec_vga_close(int16_t) {}
