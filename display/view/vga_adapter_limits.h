// What the display can show at most, for the menu and the viewers.
#pragma once
#include <cstdint>

// Type, maximum width and height start at 0. A chip whose modes can be set:
// type 1 and its largest size for the memory setting, lowered to the current
// index's nominal size and to the size of the mode that index sets on this
// board (svga_plan_mode); otherwise a VGA: type 2, 320 x 200 (mode 13h); an
// EGA: type 3. 1.
int16_t vga_get_adapter_limits(uint16_t* type, uint16_t* width, uint16_t* height);
