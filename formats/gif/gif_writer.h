// The GIF writer: an 8-bit image as a GIF87a file with a 256-entry global table.
#pragma once
#include "core/bitmap.h"
#include "core/errors.h"

// ERR_OK; before any file is made ERR_UNSUPPORTED (bits not 8, or an image
// of no pixels), ERR_NO_STORAGE or ERR_NO_NAME; then ERR_CREATE, ERR_WRITE,
// ERR_NO_MEMORY, a reduction's code or a row's code. The caller's image is
// not changed.
ErrorCode gif_save(const char* path, BitMap& bm, int bits);
