// Spans of bytes between a buffer and one line of the screen: through the
// SuperVGA bank window (vga_bank) or straight into mode 13h. A span is cut
// at both ends of its line; rows off the screen are not touched.
#pragma once
#include <cstdint>

// count bytes at byte offset of screen row, the lines bytes_per_line long,
// split at a bank window's end. 0, or ERR_UNSUPPORTED (nothing moved) when
// no set-up has installed a bank routine.
int16_t svga_write_span(const uint8_t* source, int row, int offset, int count, int bytes_per_line, int screen_height);
int16_t svga_read_span(uint8_t* destination, int row, int offset, int count, int bytes_per_line, int screen_height);

// count pixels from column x of row of the 320-wide mode 13h screen at A000h. 0.
int16_t vga13_write_span(const uint8_t* source, int row, int x, int count, int width, int height);
int16_t vga13_read_span(uint8_t* destination, int row, int x, int count, int width, int height);
