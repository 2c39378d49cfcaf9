// The decoder's VGA output stage: decoded 24-bit rows (B, G, R) become
// palette indices (or packed grey bytes) for an 8-bit BitMap or the screen.
#pragma once
#include <cstdint>

#include "core/errors.h"

enum CodecVgaKind : int16_t { CODEC_VGA_COLOR = 6, CODEC_VGA_GREY = 11 };
// Where the stage's rows go: they stay in place (for a BitMap), or go to the screen.
enum CodecVgaOutput : int16_t { CODEC_VGA_IN_PLACE = 0, CODEC_VGA_TO_SCREEN = 5 };

struct CodecVgaOut {
  int16_t kind;
  int16_t pos_x;
  int16_t pos_y;
  int16_t direction;
  int16_t no_map;  // 1: rows are not mapped through a palette
  int16_t screen_width;
  int16_t screen_height;
  int16_t row;
  int16_t adapter_kind;
};

extern CodecVgaOut& codec_vga;  // a member of the codec's run record

// palette: 256 R, G, B entries, or null. Always ERR_OK.
ErrorCode codec_vga_open(const uint8_t* palette, int16_t kind, int16_t output_kind, int16_t x, int16_t y,
                         int16_t direction);
// Each row is turned in place into width index bytes at its own start.
// ERR_OK, or ERR_UNSUPPORTED when the screen takes no rows (a banked screen
// without a bank routine).
ErrorCode codec_vga_write_rows(uint8_t* const* rows, uint16_t width, uint16_t count, int16_t output_kind);
void codec_vga_close(int16_t output_kind);
