// BitMap rows onto the VGA or SuperVGA screen, converted to the display's
// depth (vga_display_bpp): 8 bits palette indexes, 16 bits 5-5-5 words (R in
// bits 10-14), 24 bits R, G, B bytes. Rows are converted into a work area of
// the writer's own; the caller's row is never changed.
#pragma once
#include <cstdint>

#include "core/bitmap.h"

// One row of the image at line (from the image's top) of a screen of the
// given type (1 banked, 2 mode 13h; any other writes nothing) and size.
// size: the row's pixels in the low word (at most 1024 are shown), the
// image's height in the high word. The row lands on screen row
// screen_height - YPosition - height + line, from column XPosition; pixels
// left of the screen are cut off. 1, or 0 (nothing written) for a 16-, 24-
// or 32-bit row on an 8-bit display.
int16_t vga_put_bitmap_row(const BitMap& bm, const uint8_t* row, uint32_t size, int line, int screen_type,
                           int screen_width, int screen_height);

// count pixels of 3 or 4 bytes (R, G, B first, or B, G, R with bgr set) as
// 5-5-5 words; other pixel sizes store nothing.
void vga_pack_rgb555_row(uint16_t* out, const uint8_t* source, int count, int bytes_per_pixel, int bgr);
