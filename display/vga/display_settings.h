// Program-wide display settings, initialised at program start and changed
// only by the functions that own them. The colour-reduction method that the
// savers and viewers pass (bitmap_reduce_method) lives with colour reduction.
#pragma once
#include <cstdint>

#include "core/palette_choice.h"

enum VgaResolution : int16_t {
  VGA_RES_320X200 = 0,
  VGA_RES_640X350 = 1,
  VGA_RES_640X480 = 2,
  VGA_RES_800X600 = 3,
  VGA_RES_1024X768 = 4,
  VGA_RES_1024X1024 = 5,
};

enum VgaScreenType : int16_t {
  VGA_SCREEN_BANKED = 1,
  VGA_SCREEN_MODE13 = 2,
  VGA_SCREEN_EGA = 3,
};

inline constexpr uint16_t VGA_SMALL_MEMORY_KB = 256;

extern uint16_t vga_memory_kb;       // video memory in KB; 256 or less limits every chip to its small mode
extern int16_t vga_max_resolution;   // the VgaResolution asked for, then the class of the mode set
extern uint16_t vga_display_bpp;     // bits per pixel of the display mode: 8, 16 or 24
extern uint8_t vga_hicolor_present;  // 1 when a hi-colour adapter was found for the resolution

// Stores vga_memory_kb; no check (the menu asks for 256 or more).
void vga_set_memory_kb(uint16_t kilobytes);

struct VgaSize {
  uint16_t width;
  uint16_t height;
};
// The nominal size of a resolution index; an index outside 0-5 (-1 before
// any is chosen) counts as 2, 640 x 480.
VgaSize vga_nominal_size(int16_t index);

void display_settings_reset();  // tests: the start-up values
