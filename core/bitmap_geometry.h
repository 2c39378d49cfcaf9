// Nearest-neighbour resizing and rotation by whole degrees about the centre.
// Both work row by row, so they apply to every storage kind; the in-place
// forms replace the caller's image only once the new one is complete.
#pragma once
#include <array>
#include <cstdint>

#include "core/bitmap.h"
#include "core/errors.h"

// 10000 x sin and cos of whole degrees 0..359, rounded as the system always has.
const std::array<int16_t, 360>& sine_table();
const std::array<int16_t, 360>& cosine_table();

// The destination has storage at the wanted size and the source's depth.
ErrorCode bitmap_resize(BitMap& source, BitMap& destination);
ErrorCode bitmap_resize_in_place(BitMap& bm, int width, int height);
ErrorCode bitmap_rotate(BitMap& bm, int degrees, int enlarge);
int bitmap_rotate_point(int x, int y, int* x_out, int* y_out, int angle);
int16_t bitmap_rotate_max4(const int16_t* values, int i, int j, int k, int l);
int16_t bitmap_rotate_min4(const int16_t* values, int i, int j, int k, int l);
// One pixel between lines; a 1-bit destination bit is only ever set (lines start cleared).
void pixel_copy(int destination_x, uint8_t* destination_line, int source_x, const uint8_t* source_line, int bpp);
