// BitMap rows onto the VGA or SuperVGA screen, converted to the display's
// depth (vga_display_bpp): 8 bits palette indexes, 16 bits 5-5-5 words (R in
// bits 10-14), 24 bits R, G, B bytes. Rows are converted into a work area of
// the writer's own; the caller's row is never changed.
#pragma once
#include <cstdint>

#include "core/bitmap.h"
#include "core/errors.h"

// One row of the image at line (from the image's top) of a screen of the
// given type (1 banked, 2 mode 13h; any other writes nothing) and size.
// size: the row's pixels in the low word (at most 1024 are shown), the
// image's height in the high word. The row lands on screen row
// screen_height - YPosition - height + line, from column XPosition; pixels
// left of the screen are cut off.
// clang-format off: it reads the attribute as the start of a braced list
enum [[nodiscard]] VgaRowResult : int16_t{
    VGA_ROW_REFUSED = ERR_UNSUPPORTED,  // a banked screen without a bank routine: nothing written
    VGA_ROW_NOT_SHOWN = 0,              // a 16-, 24- or 32-bit row on an 8-bit display: nothing written
    VGA_ROW_SHOWN = 1,
};
// clang-format on
VgaRowResult vga_put_bitmap_row(const BitMap& bm, const uint8_t* row, uint32_t size, int line, int screen_type,
                                int screen_width, int screen_height);
// The row writer's answer for a caller that paints many rows: a refused row
// is ERR_UNSUPPORTED (no row can show); a row the display's depth cannot
// show is left off.
constexpr ErrorCode vga_row_error(VgaRowResult result) { return result == VGA_ROW_REFUSED ? ERR_UNSUPPORTED : ERR_OK; }

// count pixels of 3 or 4 bytes (R, G, B first, or B, G, R with bgr set) as
// 5-5-5 words; other pixel sizes store nothing.
void vga_pack_rgb555_row(uint16_t* out, const uint8_t* source, int count, int bytes_per_pixel, int bgr);
