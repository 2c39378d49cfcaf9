// Operations that change a whole BitMap in place, row by row, whatever its
// storage. Each returns ERR_OK, ERR_NO_MEMORY for its row buffers, or the
// code of the first row read or write that fails.
#pragma once
#include <cstdint>

#include "core/bitmap.h"
#include "core/errors.h"

ErrorCode bitmap_flip(BitMap& bm);
ErrorCode bitmap_reverse(BitMap& bm);
uint8_t pixel_reverse_byte(uint8_t byte, int bpp);
void line_shift_bits(uint8_t* line, uint32_t length, int n);
// No program calls it; it is part of the library.
ErrorCode bitmap_swap_red_blue(BitMap& bm);
// Adds delta / 4 to the luminance of every pixel (the palette for 8 bits or less).
ErrorCode bitmap_change_brightness(BitMap& bm, int delta);
int line_change_brightness(uint8_t* pixels, int delta, uint32_t pixel_count, int bpp, int color_order);
// Every row of the source into the destination; the two must have the same geometry.
// No program calls it; it is part of the library.
ErrorCode bitmap_copy_rows(BitMap& destination, BitMap& source);
