/*
 * Reads and tests palette entries and converts between RGB and HSV in whole numbers, with
 * thousandths standing in for fractions.
 */
#include "core/palette.h"

#include <algorithm>

void palette_get_rgb(const uint8_t* palette, int index, uint8_t* out, int order) {
  const uint8_t* entry = palette + 3 * index;
  if (order != 0) {
    out[0] = entry[0];
    out[1] = entry[1];
    out[2] = entry[2];
  } else {
    out[0] = entry[2];
    out[1] = entry[1];
    out[2] = entry[0];
  }
}

bool palette_is_grey(const uint8_t* palette, int count) {
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = palette + 3 * i;
    if (e[0] != e[1] || e[1] != e[2]) return false;
  }
  return true;
}

int pixel_rgb_to_hsv(int r, int g, int b, int* h, int* s, int* v) {
  int32_t rs = r * 1000 / 255, gs = g * 1000 / 255, bs = b * 1000 / 255;
  int32_t max = std::max({rs, gs, bs}), min = std::min({rs, gs, bs});
  *v = max;
  *s = max == 0 ? 0 : (max - min) * 1000 / max;
  // Greys have no hue; leaving here also avoids dividing by a span of 0.
  if (*s == 0) {
    *h = 0;
    return 1;
  }
  int32_t span = max - min;
  int32_t rc = (max - rs) * 1000 / span, gc = (max - gs) * 1000 / span, bc = (max - bs) * 1000 / span;
  int32_t hh;
  // hh counts thousandths of a 60-degree sector: pure green gives 1000 + 1000, or 120 degrees, and
  // pure red gives 360, not 0.
  if (rs == max) hh = gs == min ? 5000 + bc : 1000 - gc;
  else if (gs == max) hh = bs == min ? 1000 + rc : 3000 - bc;
  else hh = rs == min ? 3000 + gc : 5000 - rc;
  *h = hh * 60 / 1000;
  return 1;
}

int pixel_hsv_to_rgb(int* r, int* g, int* b, int h, int s, int v) {
  // Pure red arrives as 360 from pixel_rgb_to_hsv.
  if (h == 360) h = 0;
  int32_t sector = h / 60, f = (h % 60) * 1000 / 60;
  int32_t p = v * (1000 - s) / 1000;
  int32_t q = v * (1000 - s * f / 1000) / 1000;
  int32_t t = v * (1000 - s * (1000 - f) / 1000) / 1000;
  int32_t rgb[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
  int32_t out[3] = {0, 0, 0};
  // A hue above 360 falls in sector 6 or higher and comes out black.
  if (sector >= 0 && sector < 6) std::copy(rgb[sector], rgb[sector] + 3, out);
  *r = out[0] * 255 / 1000;
  *g = out[1] * 255 / 1000;
  *b = out[2] * 255 / 1000;
  return 1;
}
