// The decoder's target, read from where the drivers and the display keep it.
#pragma once
#include "codec/jpeg/decode_target.h"

// From codec_driver, codec_screen, the hi-colour mode and the screen's size:
// R, G, B rows for the 24-bit TIFF writer or a hi-colour VGA mode that takes
// that order.
DecodeTarget codec_decode_target();
