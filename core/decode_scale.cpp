/*
 * Splits the scaling of each axis into a whole step and a 256-entry table of extra pixels, kept in
 * the shared decode_scale, which scale_tables_init must fill before scale_block_counts reads it.
 */
#include "core/decode_scale.h"

#include <cstring>

DecodeScale decode_scale = {};

void scale_build_step_table(uint16_t n, uint8_t* table) {
  std::memset(table, 0, 256);
  if (n == 0) return;
  // a * i stays below 65280, so the rounded index is at most 255.
  uint16_t a = static_cast<uint16_t>(65280u / n);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t product = a * i;
    table[(product >> 8) + ((product & 0x80) ? 1 : 0)] = 1;
  }
}

uint32_t scale_axis_init(uint32_t source, uint32_t target, uint16_t* step, uint8_t* table) {
  if (source == 0) {  // nothing to scale: one to one
    *step = 1;
    scale_build_step_table(0, table);
    return target;
  }
  // With source 100 and target 250 the ratio is 640, fitted is 250, *step is 2 and marks is 128,
  // so about half the table entries add a third pixel.
  uint32_t ratio = (target << 8) / source;
  uint32_t fitted = (ratio * source) >> 8;
  *step = static_cast<uint16_t>(fitted / source);
  uint32_t rest = (fitted % source) << 8;
  uint32_t marks = rest / source + (rest % source > source / 2 ? 1 : 0);
  scale_build_step_table(static_cast<uint16_t>(marks), table);
  return fitted;
}

int scale_tables_init(uint16_t sw, uint16_t sh, uint16_t tw, uint16_t th) {
  scale_axis_init(sw, tw, &decode_scale.step_x, decode_scale.dist_x);
  scale_axis_init(sh, th, &decode_scale.step_y, decode_scale.dist_y);
  return 1;
}

int scale_block_counts(uint16_t* counts, int width, int height, int x0, int y0) {
  const DecodeScale& s = decode_scale;
  std::memset(counts, 0, sizeof(uint16_t) * width * height);
  for (int i = 0; i < height; ++i) {
    if (s.step_y + s.dist_y[(y0 + i) & 0xFF] == 0) continue;
    for (int j = 0; j < width; ++j)
      counts[i * width + j] = static_cast<uint16_t>(counts[i * width + j] + s.step_x + s.dist_x[(x0 + j) & 0xFF]);
  }
  return 1;
}
