// Whether the display can show a picture at all. The row writers draw on a
// SuperVGA mode (screen type 1) or mode 13h (type 2); an EGA, or a machine
// whose video BIOS does not report a VGA, has neither, and the views and the
// decompress-to-screen door answer ERR_UNSUPPORTED there instead of showing
// nothing.
#pragma once
#include <cstdint>

// True for the screen types the row writers draw on.
bool vga_screen_type_shows(uint16_t type);
// True when the adapter has such a screen (its type by vga_get_adapter_limits).
bool vga_screen_present();
