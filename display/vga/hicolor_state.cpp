/*
 * Defines the hi-colour globals, all zero at start, and a reset that zeroes them again.
 */
#include "display/vga/hicolor_state.h"

uint16_t vga_hicolor_chip = 0;
uint16_t vga_hicolor_mode_set = 0;
uint16_t vga_hicolor_rgb = 0;
int16_t vga_hicolor_mode_index = 0;

void hicolor_state_reset() {
  vga_hicolor_chip = 0;
  vga_hicolor_mode_set = 0;
  vga_hicolor_rgb = 0;
  vga_hicolor_mode_index = 0;
}
