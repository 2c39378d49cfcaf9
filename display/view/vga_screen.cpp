/*
 * Asks the adapter for its screen type and accepts just the two kinds that the row writers can
 * address.
 */
#include "display/view/vga_screen.h"

#include "display/vga/display_settings.h"
#include "display/view/vga_adapter_limits.h"

bool vga_screen_type_shows(uint16_t type) { return type == VGA_SCREEN_BANKED || type == VGA_SCREEN_MODE13; }

bool vga_screen_present() {
  uint16_t type = 0, width = 0, height = 0;
  vga_get_adapter_limits(&type, &width, &height);
  return vga_screen_type_shows(type);
}
