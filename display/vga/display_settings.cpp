/*
 * Holds the display settings as plain globals with their start-up values, which the reset writes
 * again.
 */
#include "display/vga/display_settings.h"

uint16_t vga_memory_kb = 512;
int16_t vga_max_resolution = VGA_RES_640X480;
uint16_t vga_display_bpp = 8;
uint8_t vga_hicolor_present = 1;

void vga_set_memory_kb(uint16_t kilobytes) { vga_memory_kb = kilobytes; }

VgaSize vga_nominal_size(int16_t index) {
  // Indexed by VgaResolution, so the order must follow the enum; the range check comes before the
  // lookup.
  constexpr VgaSize kSizes[] = {{320, 200}, {640, 350}, {640, 480}, {800, 600}, {1024, 768}, {1024, 1024}};
  return index >= VGA_RES_320X200 && index <= VGA_RES_1024X1024 ? kSizes[index] : kSizes[VGA_RES_640X480];
}

void display_settings_reset() {
  vga_memory_kb = 512;
  vga_max_resolution = VGA_RES_640X480;
  vga_display_bpp = 8;
  vga_hicolor_present = 1;
}
