// A whole BitMap painted on the TARGA board, scaled to a requested size.
#pragma once
#include <cstdint>

#include "core/bitmap.h"
#include "core/errors.h"

// Width or height 0: the BitMap's own. 1, ERR_NO_MEMORY, ERR_OUT_OF_RANGE
// when the size scales to no columns or no lines, or ERR_UNSUPPORTED when no
// board is open.
ErrorCode targa_view_bitmap(BitMap& bm, int16_t width, int16_t height);
