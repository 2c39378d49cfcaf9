// The XGA test: an XGA adapter found through the POS services of int 15h,
// in any of slots 0 (the system board) to 9.
#pragma once
#include <cstdint>

// SVGA_CHIP_XGA or 0. Leaves the adapter in VGA mode when it was, with the
// aperture at bank 0.
uint16_t vga_detect_xga();
// The 64 KB aperture bank of the adapter the test found.
void vga_xga_select_bank(uint8_t bank);
