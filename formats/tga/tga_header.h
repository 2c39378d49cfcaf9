// The one place a header in the TGA layout is filled in: TGA files, the
// decoder's TGA output and the KORV header all take theirs from here.
#pragma once
#include <cstdint>

#include "core/file_headers.h"

struct TgaColourMap {
  uint8_t type = 0;  // 1: a colour map (or, in KORV, a palette) goes with the image
  uint16_t first = 0;
  uint16_t length = 0;
  uint8_t entry_bits = 0;
};

struct TgaLayout {
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t bits = 0;
  uint16_t x_origin = 0;
  uint16_t y_origin = 0;
  uint8_t descriptor = 0;  // bits 4 and 5: the origin corner
  TgaColourMap map{};
};

// Uncompressed: image type 1 with a colour map, else 2; no identification field.
TgaHeader tga_make_header(const TgaLayout& layout);
