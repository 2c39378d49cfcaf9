// Where a screen pixel lies in the SuperVGA's 64 KB bank window, for the
// decoder writing straight into display memory: 1, 2 and 3 bytes a pixel on
// a screen of targa_screen_width x targa_screen_height. Lines count up from
// the bottom, as on the TARGA board: y 0 is the screen's last row.
#pragma once
#include <cstdint>

// offset: the pixel's place in its window; bank: the window. Sets
// codec_screen.row_split when the line from x on runs past the window's end.
void decompress_vga_row_address_8(uint16_t* offset, int16_t* bank, int16_t x, int16_t y, int16_t flag);
void decompress_vga_row_address_16(uint16_t* offset, int16_t* bank, int16_t x, int16_t y, int16_t flag);
void decompress_vga_row_address_24(uint16_t* offset, int16_t* bank, int16_t x, int16_t y, int16_t flag);
