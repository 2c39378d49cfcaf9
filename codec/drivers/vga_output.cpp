#include "codec/drivers/vga_output.h"

#include "core/bitmap.h"
#include "core/color_mapping.h"

CodecVgaOut codec_vga;

ErrorCode codec_vga_open(const uint8_t* palette, int16_t kind, int16_t, int16_t x, int16_t y, int16_t direction) {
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
  return ERR_OK;
}

ErrorCode codec_vga_write_rows(uint8_t* const* rows, uint16_t width, uint16_t count, int16_t) {
  const CodecVgaOut& v = codec_vga;
  for (uint16_t i = 0; i < count; ++i) {
    uint8_t* row = rows[i];
    if (v.no_map == 0) {
      // Each index lands at or before the pixel it came from, so mapping in place is safe.
      optimize_map_row(row, width, 24, row, 256, COLOR_ORDER_BGR);
    } else if (v.kind == CODEC_VGA_GREY) {
      for (uint32_t x = 0; x < width; ++x) row[x] = row[3 * x];
    }
  }
  return ERR_OK;
}

void codec_vga_close(int16_t) {}

void codec_vga_reset() { codec_vga = CodecVgaOut{}; }
