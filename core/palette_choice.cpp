/*
 * Chooses a palette from a histogram of colour keys. optimize_histogram_add_row counts the pixels
 * row by row; optimize_reduce_histogram then cuts the key range into runs by pixel count, splits
 * wide runs while colours are left, averages each run into an entry, and fills remaining places
 * with in-between colours. Runs stay in rising key order throughout. The histogram must start
 * zeroed and hold all rows before it is reduced.
 */
#include "core/palette_choice.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/palette.h"

int16_t bitmap_reduce_method = DITHER_NONE;
uint8_t reduce_palette_buffer[256 * 3] = {};

namespace {

int pixel_bytes(int bpp) { return bpp / 8; }

// With threshold 10 and counts 4, 0, 7, 3, the first run covers cells 0 to 2 with 11 pixels, and
// the next starts at cell 3.
int form_runs(uint32_t threshold, const uint16_t* h, uint32_t cells, int max_colors, ReduceRange* runs) {
  int n = 0;
  uint32_t c = 0;
  while (c < cells && n < max_colors) {
    while (c < cells && h[c] == 0) ++c;
    if (c >= cells) break;
    ReduceRange& run = runs[n++];
    run.first_key = static_cast<uint16_t>(c);
    run.count = h[c++];
    // A 32-bit sum never wraps, so every run closes once it holds its share.
    while (run.count < threshold && c < cells) run.count += h[c++];
    run.last_key = static_cast<uint16_t>(c - 1);
  }
  return n;
}

int split_runs(ReduceRange* runs, int n, int max_colors) {
  while (n < max_colors) {
    int widest = 0;
    for (int i = 1; i < n; ++i)
      if (runs[i].last_key - runs[i].first_key > runs[widest].last_key - runs[widest].first_key) widest = i;
    // Runs spanning fewer than 8 keys stay whole; 0 to 7 splits into 0 to 3 and 4 to 7.
    if (n == 0 || runs[widest].last_key - runs[widest].first_key < 7) break;
    ReduceRange& run = runs[widest];
    uint16_t mid = static_cast<uint16_t>((run.first_key + run.last_key) >> 1);
    std::copy_backward(runs + widest + 1, runs + n, runs + n + 1);
    runs[widest + 1] = {static_cast<uint16_t>(mid + 1), run.last_key, 0};
    run.last_key = mid;
    ++n;
  }
  return n;
}

// The count-weighted mean of the run's key colours; false when it holds no pixel.
bool run_mean(const ReduceRange& run, const uint16_t* h, int variant, uint8_t* out) {
  auto key_channels = [variant](ColorKey k, uint8_t* c) {
    if (variant == REDUCE_VARIANT_HSV) optimize_key_to_rgb_alt(k, &c[0], &c[1], &c[2]);
    else optimize_key_to_rgb(k, &c[0], &c[1], &c[2]);
  };
  if (run.first_key == run.last_key) {
    if (h[run.first_key] == 0) return false;
    key_channels(run.first_key, out);
    return true;
  }
  uint64_t sum[3] = {0, 0, 0}, total = 0;  // wide enough for any image
  // The counter is wider than a key, so the loop ends even when last_key is 65535.
  for (uint32_t k = run.first_key; k <= run.last_key; ++k) {
    uint8_t c[3];
    key_channels(static_cast<ColorKey>(k), c);
    for (int i = 0; i < 3; ++i) sum[i] += uint64_t{h[k]} * c[i];
    total += h[k];
  }
  if (total == 0) return false;
  for (int i = 0; i < 3; ++i) out[i] = static_cast<uint8_t>(sum[i] / total);
  return true;
}

void hsv_entry_to_rgb(uint8_t* e) {
  int r, g, b;
  // Scales the entry to degrees and thousandths: 64 becomes 180 degrees, 16 full saturation and 8
  // full value.
  pixel_hsv_to_rgb(&r, &g, &b, static_cast<int>(e[0] * 2.8125), static_cast<int>(e[1] * 62.5),
                   static_cast<int>(e[2] * 125.0));
  e[0] = static_cast<uint8_t>(r);
  e[1] = static_cast<uint8_t>(g);
  e[2] = static_cast<uint8_t>(b);
}

}  // namespace

int optimize_set_dither_method(int method) {
  bitmap_reduce_method = static_cast<int16_t>(method);
  return method;
}

void optimize_histogram_add_row(const uint8_t* row, uint32_t pixel_count, int bpp, uint16_t* histogram, int,
                                int color_order) {
  if (bpp != 16 && bpp != 24 && bpp != 32) return;
  const int step = pixel_bytes(bpp);
  for (uint32_t i = 0; i < pixel_count; ++i, row += step) {
    PixelRgb c = pixel_color(row, bpp, color_order);
    uint16_t& cell =
        histogram[color_key(static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b))];
    // The count stops at 65535 instead of wrapping to 0, which would make a frequent colour look
    // unused.
    if (cell != 0xFFFF) ++cell;
  }
}

int optimize_reduce_histogram(uint32_t threshold, const uint16_t* histogram, uint32_t cells, uint8_t* palette,
                              int max_colors, int variant) {
  std::array<ReduceRange, 256> runs{};
  max_colors = std::clamp(max_colors, 0, 256);
  int n = split_runs(runs.data(), form_runs(threshold, histogram, cells, max_colors, runs.data()), max_colors);
  int q = 0;
  // A half left empty by splitting yields no entry; q moves only on success, so the palette has no
  // gaps.
  for (int i = 0; i < n; ++i)
    if (run_mean(runs[i], histogram, variant, palette + 3 * q)) ++q;
  if (variant == REDUCE_VARIANT_HSV)
    for (int i = 0; i < q; ++i) hsv_entry_to_rgb(palette + 3 * i);
  return optimize_fill_palette(palette, q, max_colors);
}

// Puts the midpoint into the largest gap between adjacent entries, again and again: 0,0,0 and
// 100,50,0 get 50,25,0 between them.
int optimize_fill_palette(uint8_t* palette, int count, int max_colors) {
  while (count < max_colors) {
    int best = 0, best_j = 0;
    for (int j = 0; j + 1 < count; ++j) {
      const uint8_t* a = palette + 3 * j;
      int d = std::abs(a[0] - a[3]) + std::abs(a[1] - a[4]) + std::abs(a[2] - a[5]);
      if (d > best) {
        best = d;
        best_j = j;
      }
    }
    // With a difference of 1 the midpoint would repeat an entry; a palette of 0 or 1 entries also
    // stops here.
    if (best < 2) break;
    uint8_t* a = palette + 3 * best_j;
    uint8_t mid[3] = {static_cast<uint8_t>((a[0] + a[3]) >> 1), static_cast<uint8_t>((a[1] + a[4]) >> 1),
                      static_cast<uint8_t>((a[2] + a[5]) >> 1)};
    std::copy_backward(a + 3, palette + 3 * count, palette + 3 * count + 3);
    std::copy(mid, mid + 3, a + 3);
    ++count;
  }
  return count;
}
