// Video BIOS helpers of the display code: set a BIOS mode with a check, and
// load and read the DAC palette.
#pragma once
#include <cstdint>

#include "platform/bus/interrupts.h"

// One int 10h call with these registers; the registers it answers.
platform::Registers vga_int10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0);

// Sets the equipment word's display bits (mono for modes 7 and 0Fh, colour
// otherwise), the mode, and page 0; no hi-colour mode is on afterwards. 0, or
// ERR_CREATE when the BIOS does not report the mode afterwards.
int16_t vga_set_bios_mode(uint16_t mode);
// All 256 DAC entries from 768 bytes R, G, B at 8 bits a component.
void vga_load_palette(const uint8_t* palette);
// The DAC into 768 bytes at 8 bits a component: 768 bytes, 48 (the sixteen
// palette registers' entries) in modes 10h and 12h, or 0 without the
// display-combination function (no VGA BIOS).
int16_t vga_read_palette(uint8_t* palette);
