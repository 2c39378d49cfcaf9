// Compressing the picture on the TARGA board into a KORV, JFIF or JTIF file:
// the compress driver's set-up and band loop, with the rows read from the
// board's memory and no palette.
#pragma once
#include <cstdint>

#include "core/errors.h"

// 1, or the result of codec_set_format, ERR_NO_MEMORY, ERR_OPEN_SOURCE (a
// board depth the codec does not take), ERR_CREATE_OUTPUT or an encoder code.
// The file takes the target's place only when the whole picture is written.
ErrorCode compress_targa_screen(const char* target_path, int16_t format, int16_t qfactor);
