// Colour reduction, pixel mapping: the palette as a table sorted by colour
// key, a nearest-entry search over it, and error diffusion.
#pragma once
#include <cstdint>

#include "core/color_key.h"

struct ReduceLookupEntry {
  uint16_t key;
  uint16_t index;  // palette index; only the low 8 bits are handed out
};

extern ReduceLookupEntry reduce_lookup[256];

void optimize_build_key_table(const uint8_t* palette, int count);
void optimize_insert_key(ColorKey key, int index);
// The palette index of a close entry among the first count slots; 0 without entries.
uint8_t optimize_find_nearest(ColorKey key, int count);
void optimize_key_table_entry(int slot, uint16_t* key, uint16_t* index);
void optimize_map_row(const uint8_t* row, uint32_t pixel_count, int bpp, uint8_t* output, int palette_count,
                      int color_order);
uint8_t optimize_map_rgb(int r, int g, int b, uint8_t* output, int palette_count);
// Adds error x weight / divisor (toward zero) to each channel of a pixel, clamped to 0..255.
void pixel_add_error(uint8_t* pixel, int bpp, int color_order, const int error[3], int weight, int divisor);
