// The compress driver: one source image (a TGA file read here, or the shared
// compression source) into one KORV, JFIF or JTIF file, band by band, as the
// settings in codec_driver say; its set-up, from the memory budget to the
// strip buffer, serves the TARGA screen compressor too.
#pragma once
#include <cstdint>

#include "codec/containers/korv_format.h"
#include "codec/drivers/codec_control.h"
#include "core/errors.h"

// size: width in the low 16 bits, height in the high 16 bits of a shared
// source. owner 0: the shared source is released at the end; 1: it is a
// caller's BitMap whose storage stays. ERR_OK or a negative code.
ErrorCode codec_compress_file(const char* source_path, const char* target_path, const uint8_t* palette, uint32_t size,
                              uint8_t grey, int16_t owner);

// Keeps lines 0, 2, 4, ... of the first line_count lines, moving line 2k to line k.
void korv_drop_odd_lines_in_place(uint8_t* band, uint32_t bytes_per_line, uint16_t line_count);
// Copies source lines 0, 2, 4, ... to destination lines 0, 1, 2, ... (line_count / 2 lines).
void korv_copy_even_lines(const uint8_t* source, uint8_t* destination, uint32_t bytes_per_line, uint16_t line_count);

// The strip buffer of one run, as codec_alloc_strips laid it out.
struct CompressStrips {
  uint8_t** rows = nullptr;
  uint16_t row_count = 0;  // the planned strip height the table was allocated for
  uint16_t blocks = 0;
  uint16_t rows_per_block = 0;
};

// What a compression run holds from its set-up on; compress_end releases what is set.
struct CompressCoding {
  uint32_t budget = 0;        // the memory the probe found
  bool budget_taken = false;  // the I/O buffer is had and codec_finish ends the run
  int target_handle = 0;
  CompressStrips strips;
};

// The memory budget and the I/O buffer from it: 0 or ERR_NO_MEMORY.
CodecStatus compress_take_budget(CompressCoding& c);
// The output file, put in place only when committed: 0 or ERR_CREATE_OUTPUT.
CodecStatus compress_open_target(CompressCoding& c, const char* target_path);
// On a checked header: the KORV header and palette (KORV output), the
// encoder's start and the strip buffer. band is then the first band. 0 or
// the failure; the encoder's own codes come back as ERR_NO_MEMORY.
CodecStatus compress_start(CompressCoding& c, const KorvHeader& header, const uint8_t* palette, bool grey,
                           BandRect& band);
// The KORV sampling the driver settings give (1x1 for a grey source).
KorvSampling compress_korv_sampling(bool grey);
// Aborts the codec after a failure, then releases what the run holds.
void compress_end(CompressCoding& c, CodecStatus rc);
