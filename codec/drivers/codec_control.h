// The codec's programming interface: a compression or decompression run is
// started from a CodecParams record, driven band by band, aborted and
// finished.
#pragma once
#include <array>
#include <cstdint>

#include "codec/jpeg/codec_params.h"
#include "core/errors.h"

struct BandRect {
  uint16_t x0, y0, x1, y1;  // inclusive; x0 > x1: the image is done
};

enum CodecActivity : int16_t { CODEC_IDLE = 0, CODEC_COMPRESSING = 1, CODEC_DECOMPRESSING = 2 };

extern int16_t codec_active;

// Sizes of the unit being coded, inside the image.
struct BandBook {
  uint32_t unit_width;
  uint32_t unit_rows;
  uint32_t band_unit_row_bytes;
};

CodecStatus codec_compress_start(CodecParams* params);
CodecStatus codec_compress_band(uint8_t* const* rows, BandRect* next);
CodecStatus codec_decompress_start(CodecParams* params);
CodecStatus codec_decompress_band(uint8_t* const* rows, BandRect* done);
CodecStatus codec_abort();
void codec_finish();

// The current write (sink) position in the compressed stream.
uint32_t codec_sink_position();
