// The text console: video mode, cursor, and rectangles of text cells saved
// from and restored to the text buffer (B000h for a monochrome display, else
// B800h), with retrace-synchronised copies on colour adapters that need them.
// Rectangles are inclusive, 0-based (left, top, right, bottom), stored row
// after row in the caller's buffer, (right - left + 1) cells a row.
#pragma once
#include <cstdint>

// Sets a BIOS mode and clears vga_hicolor_mode_set; leaving an Everex mode
// (vga_hicolor_chip 3 or 20) clears its banks first: 0-10 at index 3, 0-11
// at index 4, else 0-9.
void console_set_video_mode(uint16_t mode, uint16_t page);
void console_get_video_mode(uint16_t* mode, uint16_t* page);
// Cursor of the active page.
void console_set_cursor(uint16_t column, uint16_t row);
void console_get_cursor(uint16_t* column, uint16_t* row);

// Save stores the cursor in column/row first; restore sets the cursor first
// when column and row are both 0 or more. An inverted rectangle moves
// nothing; cells off the screen are left out (their buffer places skipped).
void console_save_rect(int16_t left, int16_t top, int16_t right, int16_t bottom, uint16_t* buffer, uint16_t* column,
                       uint16_t* row);
void console_restore_rect(int16_t left, int16_t top, int16_t right, int16_t bottom, const uint16_t* buffer,
                          int16_t column, int16_t row);

// Cells between a caller's buffer and the text buffer at a byte offset.
void console_put_cells(uint16_t count, uint16_t offset, const uint16_t* source);
void console_get_cells(uint16_t count, uint16_t offset, uint16_t* destination);
