// Nearest-neighbour scaling tables for fitting a decoded image to the TARGA board.
#pragma once
#include <cstdint>

struct DecodeScale {
  uint16_t step_x;  // whole board pixels per image pixel
  uint16_t step_y;
  uint8_t dist_x[256];  // 1 where (column mod 256) gets one board pixel more
  uint8_t dist_y[256];
};

extern DecodeScale decode_scale;

// Clears the table and marks n positions spread evenly over 0..255.
void scale_build_step_table(uint16_t n, uint8_t* table);
// One axis of a nearest-neighbour scaling from source to target positions:
// each source position p is used *step + table[p mod 256] times. Returns the
// target positions so produced (at most target).
uint32_t scale_axis_init(uint32_t source, uint32_t target, uint16_t* step, uint8_t* table);
int scale_tables_init(uint16_t source_width, uint16_t source_height, uint16_t target_width, uint16_t target_height);
// counts[i * width + j] = repeat count of the block's pixel (j, i).
// No program calls it; it is part of the library.
int scale_block_counts(uint16_t* counts, int width, int height, int x0, int y0);
