// The TGA writer: uncompressed files of 8 (colour-mapped), 16, 24 or 32 bits,
// bottom line first.
#pragma once
#include "core/bitmap.h"
#include "core/errors.h"

// ERR_OK, ERR_NO_NAME, ERR_UNSUPPORTED (bits not 8, 16, 24 or 32; no file is
// made), ERR_CREATE, ERR_WRITE, ERR_NO_MEMORY, the reduction's code, or the
// code of a row that cannot be read. The image is not changed.
ErrorCode tga_save(const char* path, BitMap& bm, int bits);
