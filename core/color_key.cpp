/*
 * Converts between pixels, RGB values and interleaved colour keys, where 16-bit pixels and keys
 * keep only the top five bits of a channel.
 */
#include "core/color_key.h"

#include "core/byte_order.h"

namespace {

// Gathers key bits top, top - 3, ... (five of them) into bits 7..3 of a byte.
uint8_t gather(ColorKey key, int top) {
  uint8_t v = 0;
  // Red starts at key bit 14, green at 13, blue at 12. Key 0x4000 gives red 128, and 0x7FFF gives
  // 248 for each channel.
  for (int i = 0; i < 5; ++i) v = static_cast<uint8_t>(v << 1 | ((key >> (top - 3 * i)) & 1));
  return static_cast<uint8_t>(v << 3);
}

}  // namespace

PixelRgb pixel_color(const uint8_t* p, int bpp, int order) {
  if (bpp == 16) {
    const uint16_t w = read_le16(p);
    int low = (w & 31) << 3, mid = ((w >> 5) & 31) << 3, high = ((w >> 10) & 31) << 3;
    return order == 0 ? PixelRgb{low, mid, high} : PixelRgb{high, mid, low};
  }
  return order == 0 ? PixelRgb{p[0], p[1], p[2]} : PixelRgb{p[2], p[1], p[0]};
}

void pixel_store_color(uint8_t* p, int bpp, int order, PixelRgb c) {
  if (bpp == 16) {
    int low = order == 0 ? c.r : c.b, high = order == 0 ? c.b : c.r;
    const uint16_t w = read_le16(p);
    // Channels must be 0 to 255: they are not masked here, so a larger value would spill into the
    // next field.
    write_le16(p, (w & 0x8000) | (low >> 3) | (c.g >> 3) << 5 | (high >> 3) << 10);
    return;
  }
  p[order == 0 ? 0 : 2] = static_cast<uint8_t>(c.r);
  p[1] = static_cast<uint8_t>(c.g);
  p[order == 0 ? 2 : 0] = static_cast<uint8_t>(c.b);
}

int optimize_key_to_rgb(ColorKey key, uint8_t* r, uint8_t* g, uint8_t* b) {
  *r = gather(key, 14);
  *g = gather(key, 13);
  *b = gather(key, 12);
  return 0;
}

// Cuts the key into adjacent fields, bits 13-7, 6-3 and 2-0, instead of gathering every third bit.
int optimize_key_to_rgb_alt(ColorKey key, uint8_t* hue, uint8_t* saturation, uint8_t* value) {
  *hue = (key >> 7) & 0x7F;
  *saturation = (key >> 3) & 0x0F;
  *value = key & 0x07;
  return 0;
}
