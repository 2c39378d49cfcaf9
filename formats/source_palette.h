// A 256-colour palette for the compressor to store with an image, computed
// from the compression source or from an image file without reducing it.
#pragma once
#include <cstdint>

#include "core/errors.h"

// From codec_source_bitmap: a histogram palette for deep images, a
// permutation of the source's own palette for 8 bits or less. ERR_OK,
// ERR_NO_MEMORY, or the code of a row that cannot be read.
ErrorCode optimize_palette_of_source(uint8_t* palette_out);
// From an image file; the six words are not used. ERR_OK (an 8-bit file
// leaves the output alone), ERR_BAD_FORMAT, ERR_NO_MEMORY, the reader's code
// or the code of a row that cannot be read.
ErrorCode optimize_palette_of_file(const char* path, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t,
                                   uint8_t* palette_out);
