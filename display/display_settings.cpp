/*
 * Holds the shared display settings; display_settings_reset repeats their start values, so the two
 * sets must stay equal.
 */
#include "display/display_settings.h"

uint16_t vga_memory_kb = 512;
int16_t vga_max_resolution = VGA_RES_640X480;
uint16_t vga_display_bpp = 8;
uint8_t vga_hicolor_present = 1;

void display_settings_reset() {
  vga_memory_kb = 512;
  vga_max_resolution = VGA_RES_640X480;
  vga_display_bpp = 8;
  vga_hicolor_present = 1;
}
