/*
 * Maps colours to palette indexes through one shared table sorted by colour key.
 * optimize_build_key_table must fill it first, and the lookups then need the same entry count.
 * Building for another palette replaces the table for every caller.
 */
#include "core/color_mapping.h"

#include <algorithm>
#include <cstdlib>

ReduceLookupEntry reduce_lookup[256] = {};

namespace {

// Binary search over slots lo..hi: the slot holding the key, else the last slot probed.
int search(ColorKey key, int lo, int hi) {
  int mid = 0;
  while (lo <= hi) {
    mid = (lo + hi) >> 1;
    if (key == reduce_lookup[mid].key) break;
    if (key > reduce_lookup[mid].key) {
      lo = mid + 1;
      if (lo > 255) return 255;
    } else {
      hi = mid - 1;
      if (hi < 0) return 0;
    }
  }
  return mid;
}

}  // namespace

void optimize_insert_key(ColorKey key, int index) {
  // The index doubles as the number of slots already filled, so entries must arrive as 0, 1, 2 and
  // so on. Older contents lie beyond them and are pushed out of use.
  int present = std::clamp(index, 0, 255);
  int slot = present == 0 ? 0 : search(key, 0, present);
  while (slot < present && key > reduce_lookup[slot].key) ++slot;
  // Copying backwards is needed because the ranges overlap; the last slot drops out.
  std::copy_backward(reduce_lookup + slot, reduce_lookup + 255, reduce_lookup + 256);
  reduce_lookup[slot] = {key, static_cast<uint16_t>(index)};
}

void optimize_build_key_table(const uint8_t* palette, int count) {
  for (int i = 0; i < std::min(count, 256); ++i) {
    const uint8_t* e = palette + 3 * i;
    optimize_insert_key(color_key(e[0], e[1], e[2]), i);
  }
}

// Compares the slot where the search ended with its two neighbours by XOR, where a difference in a
// high key bit outweighs all lower ones. With keys 0 and 0x7FFF, key 0x4000 differs by 0x4000 and
// 0x3FFF, so the second wins. A tie keeps the slot found.
uint8_t optimize_find_nearest(ColorKey key, int count) {
  count = std::min(count, 256);
  if (count <= 0) return 0;
  int s = search(key, 0, count - 1);
  auto distance = [&](int slot) { return static_cast<uint16_t>(key ^ reduce_lookup[slot].key); };
  uint16_t d = distance(s);
  bool has_left = s > 0, has_right = s + 1 < count;
  int chosen = s;
  if (has_left && (!has_right || distance(s - 1) < distance(s + 1))) {
    if (d > distance(s - 1)) chosen = s - 1;
  } else if (has_right && d > distance(s + 1)) {
    chosen = s + 1;
  }
  return static_cast<uint8_t>(reduce_lookup[chosen].index);
}

void optimize_key_table_entry(int slot, uint16_t* key, uint16_t* index) {
  *key = reduce_lookup[slot].key;
  *index = reduce_lookup[slot].index;
}

void optimize_map_row(const uint8_t* row, uint32_t n, int bpp, uint8_t* output, int palette_count, int order) {
  if (bpp != 16 && bpp != 24 && bpp != 32) return;
  const int step = bpp / 8;
  for (uint32_t i = 0; i < n; ++i, row += step) {
    PixelRgb c = pixel_color(row, bpp, order);
    output[i] = optimize_find_nearest(
        color_key(static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b)), palette_count);
  }
}

// Only the low eight bits of each channel count, so callers must clamp first: 256 would be looked
// up as 0.
uint8_t optimize_map_rgb(int r, int g, int b, uint8_t* output, int palette_count) {
  *output = optimize_find_nearest(color_key(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)),
                                  palette_count);
  return *output;
}

// Adds a weighted part of a colour error to a pixel. An error of -10 with weight 7 and divisor 16
// adds -4. Clamping keeps the sum within what pixel_store_color can pack.
void pixel_add_error(uint8_t* pixel, int bpp, int order, const int error[3], int weight, int divisor) {
  PixelRgb c = pixel_color(pixel, bpp, order);
  int* channel[3] = {&c.r, &c.g, &c.b};
  for (int i = 0; i < 3; ++i) {
    int share = error[i] * weight / divisor;  // C++ division truncates toward zero
    *channel[i] = std::clamp(*channel[i] + share, 0, 255);
  }
  pixel_store_color(pixel, bpp, order, c);
}
