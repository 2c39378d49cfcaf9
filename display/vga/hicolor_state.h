// Program-wide state of the hi-colour adapters: which family was found,
// whether a hi-colour mode is on, and the byte order of its 24-bit pixels.
#pragma once
#include <cstdint>

enum HicolorChip : uint16_t {
  HICOLOR_SIERRA = 0,
  HICOLOR_ATI = 1,
  HICOLOR_TRIDENT = 2,
  HICOLOR_EVEREX = 3,
  HICOLOR_SPEEDSTAR = 4,
  HICOLOR_EVEREX_256 = 20,
};

extern uint16_t vga_hicolor_chip;
extern uint16_t vga_hicolor_mode_set;   // 1 once a hi-colour mode is set; every other mode set clears it
extern int16_t vga_hicolor_mode_index;  // the resolution index of that mode: 2 or 3
extern uint16_t vga_hicolor_rgb;        // 1 when the 24-bit mode in force takes R, G, B

void hicolor_state_reset();  // tests: as at program start
