// Colour reduction, palette choice: a histogram of colour keys cut into runs
// of about equal pixel population, each run's mean colour a palette entry.
#pragma once
#include <cstdint>

#include "core/color_key.h"

inline constexpr uint32_t kHistogramCells = 32768;  // one 16-bit saturating count per ColorKey

enum ReduceVariant { REDUCE_VARIANT_RGB = 0, REDUCE_VARIANT_HSV = 1 };

enum DitherMethod {
  DITHER_NONE = 0,
  DITHER_FLOYD_STEINBERG = 1,
  DITHER_STEVENSON_ARCE = 5,  // 2, 3 and 4 are accepted and map no pixels
};

struct ReduceRange {
  uint16_t first_key;
  uint16_t last_key;  // inclusive
  uint32_t count;     // pixels summed while the run was formed
};

// The method writers and viewers pass to optimize_bitmap.
extern int16_t bitmap_reduce_method;
extern uint8_t reduce_palette_buffer[256 * 3];

// No program calls it; it is part of the library.
int optimize_set_dither_method(int method);
// Adds every pixel of one 16-, 24- or 32-bit row; other depths add nothing.
void optimize_histogram_add_row(const uint8_t* row, uint32_t pixel_count, int bpp, uint16_t* histogram, int unused,
                                int color_order);
// Palette entries written to palette (R, G, B each).
int optimize_reduce_histogram(uint32_t pixels_per_range, const uint16_t* histogram, uint32_t cell_count,
                              uint8_t* palette, int max_colors, int variant);
int optimize_fill_palette(uint8_t* palette, int count, int max_colors);
