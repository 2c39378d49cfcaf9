// Where a decode's pixels go and in what form, handed to the decoder at its
// start by the driver that knows the target: the core reads no other
// subsystem's state while it decodes.
#pragma once
#include <cstdint>

// Screen position (offset out, window out) of a pixel; the last word is -1.
using ScreenAddressFn = void (*)(uint16_t* offset, int16_t* page, int16_t x, int16_t y, int16_t flag);
// Shows a window of display memory.
using ScreenPageFn = void (*)(uint16_t page);

// Decoding straight into display memory.
struct DecodeScreen {
  bool vga_rows;                // 64 KB windows (the VGA's), else the TARGA board's 32 KB ones
  int16_t origin_x;             // screen position of the image's first column
  int16_t origin_y;             // and of its last row
  int16_t scale;                // 1: pixel for pixel; 2: reduced by decode_scale
  bool double_lines;            // a half-height image: every stored row shown twice
  uint16_t segment;             // the display window's segment
  int16_t width;                // the screen's size: nothing is written at or past it
  int16_t height;               // in lines, counted up from the bottom
  int16_t page;                 // the window shown when the decode starts; -1 = none
  ScreenAddressFn row_address;  // maps a pixel to its window offset and window
  bool* row_split;              // raised by row_address when the line crosses its window's end
  ScreenPageFn page_select;     // selects a window
};

struct DecodeTarget {
  bool rgb;             // 3- and 4-byte pixels go out R, G, B (else B, G, R)
  bool to_screen;       // into display memory, else into the caller's rows
  uint16_t height;      // the image's height in rows
  bool file_top_down;   // the file stores its top line first
  DecodeScreen screen;  // when to_screen
};

// The target of the decode under way (the window field follows the selections).
extern DecodeTarget& decode_target;
