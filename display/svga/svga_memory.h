// How much video memory a SuperVGA chip can show on this board: what its
// banks reach, measured through the bank window, as no register of most
// families tells it. A mode whose picture needs more would wrap over its
// own top lines.
#pragma once
#include <cstdint>

// Measuring stops here: every mode's picture fits in 1 MB.
inline constexpr uint16_t SVGA_MEMORY_PROBE_KB = 1024;

// In KB, a multiple of 64 up to SVGA_MEMORY_PROBE_KB; 0 for a chip without a
// set-up. A marker goes into each 64 KB bank in turn until one lands on bank
// 0's: memory ended there, or the bank register had no room for the bank.
// What it overwrote is put back, and bank 0 is selected at the end.
uint16_t svga_memory_kb(uint16_t chip);

// Whether a picture of this many bytes fits the chip's memory.
bool svga_picture_fits(uint16_t chip, uint32_t bytes);
