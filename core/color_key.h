// The 15-bit interleaved colour key: the top five bits of R, G and B,
// red first in each triple, so that consecutive keys walk a 32x32x32 cube
// in Z order.
#pragma once
#include <array>
#include <cstdint>

using ColorKey = uint16_t;

namespace color_key_detail {
constexpr std::array<uint16_t, 32> spread(int lowest_bit) {
  std::array<uint16_t, 32> t{};
  for (int v = 0; v < 32; ++v)
    for (int i = 0; i < 5; ++i)
      if (v & (1 << i)) t[v] = static_cast<uint16_t>(t[v] | 1 << (3 * i + lowest_bit));
  return t;
}
}  // namespace color_key_detail

inline constexpr std::array<uint16_t, 32> optimize_key_spread_r = color_key_detail::spread(2);
inline constexpr std::array<uint16_t, 32> optimize_key_spread_g = color_key_detail::spread(1);
inline constexpr std::array<uint16_t, 32> optimize_key_spread_b = color_key_detail::spread(0);

inline ColorKey color_key(uint8_t r, uint8_t g, uint8_t b) {
  return optimize_key_spread_r[r >> 3] | optimize_key_spread_g[g >> 3] | optimize_key_spread_b[b >> 3];
}

// The colour of one 16-, 24- or 32-bit pixel; order 0 is R, G, B, any other B, G, R.
// 16-bit pixels: order 0 has red in bits 0-4, otherwise in bits 10-14; fields x 8.
struct PixelRgb {
  int r, g, b;
};
PixelRgb pixel_color(const uint8_t* pixel, int bpp, int order);
// Stores a colour back in the same layout (the fourth byte and bit 15 untouched).
void pixel_store_color(uint8_t* pixel, int bpp, int order, PixelRgb c);

int optimize_key_to_rgb(ColorKey key, uint8_t* r, uint8_t* g, uint8_t* b);
int optimize_key_to_rgb_alt(ColorKey key, uint8_t* hue, uint8_t* saturation, uint8_t* value);
