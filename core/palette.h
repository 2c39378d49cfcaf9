// Palette entries and the hexcone HSV pair used by colour reduction.
#pragma once
#include <cstdint>

// Entry index as R, G, B when order is not 0, else as B, G, R.
void palette_get_rgb(const uint8_t* palette, int index, uint8_t* out, int order);
// True when each of the first count entries has R = G = B (true for 0).
bool palette_is_grey(const uint8_t* palette, int count);
// h in degrees, s and v in thousandths.
// No program calls it; it is part of the library.
int pixel_rgb_to_hsv(int r, int g, int b, int* h, int* s, int* v);
int pixel_hsv_to_rgb(int* r, int* g, int* b, int h, int s, int v);
