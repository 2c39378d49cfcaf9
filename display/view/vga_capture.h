// A rectangle of the screen into a new BitMap.
#pragma once
#include <cstdint>

#include "core/bitmap.h"
#include "core/errors.h"

// The screen in force (its mode, size and depth: no mode is set) from x, y,
// width x height pixels (below 1, or past the edge: up to the screen's
// edge), into a freshly allocated top-down BitMap of the display's depth
// with the DAC as its palette. 1, ERR_OUT_OF_RANGE (no graphics screen, or x,
// y off it), ERR_NO_MEMORY, or the storage's code (then nothing is kept).
ErrorCode vga_capture_bitmap(BitMap& bm, int16_t x, int16_t y, int16_t width, int16_t height);
