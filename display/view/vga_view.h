// A whole BitMap on the VGA or SuperVGA screen.
#pragma once
#include <cstdint>

#include "core/bitmap.h"
#include "core/errors.h"

// Sets a hi-colour mode, or else the 8-bit mode of the current resolution
// index (loading the image's palette), and paints the image top line first,
// placed by its XPosition and YPosition, at width x height (0: its own
// size), each clipped to the screen. Another size is painted by
// nearest-neighbour scaling to the largest size not above it whose ratio to
// the image is a whole number of 256ths. 1, ERR_NO_MEMORY, ERR_UNSUPPORTED
// (no VGA: an EGA, or an adapter the video BIOS does not report as a VGA),
// ERR_TOO_MANY_COLORS (an image deeper than 8 bits on an 8-bit display),
// ERR_OUT_OF_RANGE (a size that comes to nothing) or the code of a row that
// cannot be read. After ERR_UNSUPPORTED and ERR_TOO_MANY_COLORS nothing is
// painted. The image is left as it was.
ErrorCode vga_view_bitmap(BitMap& bm, int16_t width, int16_t height);
