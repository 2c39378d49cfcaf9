// Hi-colour modes: 5-5-5 words at 640 x 480 and 800 x 600, or R, G, B bytes
// at 640 x 480 on the SpeedStar 24X. A mode is set once: while it is on, a
// request for the same resolution index answers at once.
#pragma once
#include <cstdint>

// For resolution index 2 or 3: sets the adapter's hi-colour mode (or finds
// it already on) and returns the index; -1 when there is no hi-colour
// adapter, the index is another, the board's memory does not hold the
// mode's picture, or the mode did not take.
int16_t hicolor_set_mode(int16_t index);
// Whether the board's memory holds the picture of the hi-colour mode of
// index 2 or 3 of the family hicolor_detect_chip found last: 2 bytes a
// pixel, 3 for the SpeedStar's R, G, B at 640 x 480 (each 600 KB or more).
bool hicolor_mode_fits(int16_t index);

// The display code's entry: a hi-colour mode for the current resolution
// index (an index other than 0, 1, 3, 4, 5 asks for 2). On success 1, with
// vga_display_bpp 16 or 24, screen type 1, the mode's size and its index in
// vga_max_resolution. Otherwise 0, vga_display_bpp 8, the index as it was,
// the nominal size of that index and the type not written.
int16_t vga_try_hicolor_mode(uint16_t* type, uint16_t* width, uint16_t* height);
