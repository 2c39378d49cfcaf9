// BitMap rows onto the TARGA board and pixels back from it, the decoder's
// two callbacks into the board's window, and the readers' board display.
// Board lines count from the bottom: BitMap line n from its bottom goes to
// board line YPosition + n, from column XPosition.
#pragma once
#include <cstdint>

#include "core/bitmap.h"
#include "core/errors.h"

// Converts n pixels of row in place to the board's pixel size and writes
// them at line (+ YPosition): 1, or ERR_UNSUPPORTED when no board is open.
// The row holds n pixels at the larger of the row's and the board's bytes
// per pixel, and at least 3 bytes per pixel.
ErrorCode targa_put_bitmap_row(BitMap& bm, uint8_t* row, int n, int line);
// n pixels already in the board's format at (x, y); bytes is not used.
void targa_write_row(const uint8_t* row, int16_t x, int n, int16_t y, int bytes);
// n pixels of line y from x into destination at bytes each (B, G, R for 3).
void targa_read_pixels(uint8_t* destination, int16_t x, int n, int16_t y, int bytes);

// The decoder's row address and page switch on the board's window.
void targa_address_cb(uint16_t* offset, int16_t* page, int16_t x, int16_t y, int16_t flag);
void targa_page_select_cb(uint16_t page);

// Puts targa_put_bitmap_row behind the readers' LOAD_TO_TARGA, or takes it away.
void targa_reader_display_install(bool on);
