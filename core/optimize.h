// Reduction of a 16-, 24- or 32-bit image to an 8-bit palette image.
#pragma once
#include "core/bitmap.h"
#include "core/errors.h"

// Fills destination (a fresh or released record) with the reduced image:
// ERR_OK, ERR_NO_MEMORY, the allocator's code, or the first failing row
// transfer's code (the destination's storage is then released). A source of
// 8 bits per pixel or less is left alone and the destination not touched.
ErrorCode optimize_bitmap(BitMap& source, BitMap& destination, int method, int colors);
// Adds error x weight / 200 of each channel to the target pixel of the source's layout.
// No program calls it; it is part of the library.
void optimize_spread_error(const BitMap& source, int error_r, int error_g, int error_b, uint8_t* target, int weight);
