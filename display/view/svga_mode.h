// Choosing and setting the display mode from the display settings: the
// resolution setters and the SuperVGA mode choice. Each mode function
// rewrites vga_max_resolution to the class of the mode it chose, so that a
// later call starts from what is on the screen.
#pragma once
#include <cstdint>

// Asks for a resolution index and sets its mode; with the index already in
// force while its 8-bit graphics mode is on, nothing is done. A stored index
// of -1 makes any request index 2. vga_hicolor_present is 1 afterwards when a
// hi-colour adapter was found for index 2 or 3. The index, or 1.
int16_t vga_set_resolution(int16_t index);
// svga_set_mode for the nominal size of the current index: 1.
int16_t vga_reset_resolution();

// The mode for a request of width x height (in; the mode's full size out)
// under the current index's nominal size: the chip's mode by its family's
// row, set and set up (its bank routine installed). A mode the set-up
// refuses, or whose picture needs more memory than the board's banks reach
// (svga_memory.h), is passed over for the family's next smaller one, and
// mode 13h when none is left or the family has no set-up. Without a chip,
// or for a request not above 320 x 200, mode 13h. Screen type
// VGA_SCREEN_BANKED for a chip mode above 320 x 200, else VGA_SCREEN_MODE13
// on a VGA, else VGA_SCREEN_EGA on an EGA (else not written). 1.
int16_t svga_set_mode(uint16_t* type, uint16_t* width, uint16_t* height);
// The same choice for a mode already set: the set-up runs and installs the
// bank routine, no BIOS mode is set. 1.
int16_t svga_pick_mode(uint16_t* type, uint16_t* width, uint16_t* height);
// The same choice with nothing set, set up or rewritten: the screen type and
// size of the mode svga_set_mode would set now. 1.
int16_t svga_plan_mode(uint16_t* type, uint16_t* width, uint16_t* height);
