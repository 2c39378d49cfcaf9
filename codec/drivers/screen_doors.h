// The decompress-to-screen front doors: a KORV, JFIF or JTIF file shown on
// the VGA or SuperVGA screen, or on the TARGA board, without an image file
// between. Positions count columns from the left and lines up from the
// bottom: 0, 0 puts the image's last line on the screen's last row.
#pragma once
#include <cstdint>

#include "core/errors.h"

// In a hi-colour mode, or for a grey image in the 8-bit mode of the
// resolution index with a grey ramp, the file is decoded straight into
// display memory; any other is decoded into a BitMap (or mapped to its
// stored palette row by row), reduced to 256 colours and painted. The
// display stays in the mode set. 1, ERR_BAD_X or ERR_BAD_Y (a position
// outside 0 to 2048, or a file's origin that takes it there),
// ERR_UNSUPPORTED (no VGA: an EGA, or an adapter the video BIOS does not
// report as a VGA, before the file is opened; or a hi-colour adapter without
// a bank set-up), or a code of the decoder, the reduction or the painter.
ErrorCode decompress_to_vga(const char* source, int16_t x, int16_t y);

// Decoded straight onto the open board; x or y -1 takes a KORV file's origin
// (0 for other files). An image larger than the board's screen at 0, 0 is
// reduced to fit (not when 4x1-sampled); elsewhere the board clips it.
// 1, ERR_BAD_X or ERR_BAD_Y (outside -1 to 2048), ERR_UNSUPPORTED (no board
// open), ERR_BAD_FORMAT (an 8-bit board), or a code of the decoder.
ErrorCode decompress_to_targa(const char* source, int16_t x, int16_t y);
