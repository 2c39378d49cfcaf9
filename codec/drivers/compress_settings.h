// The output format and quality factor of a compression run: which
// container, whether a palette may be stored, and the Qfactor, sampling and
// half-height settings derived from a number or a named preset, kept in
// codec_driver.
#pragma once
#include <cstdint>

#include "codec/containers/output_format.h"
#include "core/errors.h"

// Resets the compressor's settings in codec_driver, then records the format
// and the quality: ERR_OK, ERR_BAD_FORMAT or ERR_QFACTOR.
ErrorCode codec_set_format(int16_t format, int16_t qfactor, int16_t save_palette);
ErrorCode codec_set_quality(int16_t qfactor);
