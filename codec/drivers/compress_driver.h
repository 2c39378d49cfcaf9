// The compress driver: one source image (a TGA file read here, or the shared
// compression source) into one KORV, JFIF or JTIF file, band by band, as the
// settings in codec_driver say.
#pragma once
#include <cstdint>

#include "core/errors.h"

// size: width in the low 16 bits, height in the high 16 bits of a shared
// source. owner 0: the shared source is released at the end; 1: it is a
// caller's BitMap whose storage stays. ERR_OK or a negative code.
ErrorCode codec_compress_file(const char* source_path, const char* target_path, const uint8_t* palette, uint32_t size,
                              uint8_t grey, int16_t owner);

// Keeps lines 0, 2, 4, ... of the first line_count lines, moving line 2k to line k.
void korv_drop_odd_lines_in_place(uint8_t* band, uint32_t bytes_per_line, uint16_t line_count);
// Copies source lines 0, 2, 4, ... to destination lines 0, 1, 2, ... (line_count / 2 lines).
void korv_copy_even_lines(const uint8_t* source, uint8_t* destination, uint32_t bytes_per_line,
                          uint16_t line_count);

struct CodecParams;

// The pixel layout the encoder reads, by bits per pixel (8 grey, 16 as
// 5-5-5, 24 and 32 as B, G, R): false for another depth.
bool compress_pixel_format(CodecParams& p, uint16_t bits);
// The first component's sampling from the quality flags and the format
// (1x1 for a grey source).
void compress_first_sampling(CodecParams& p, bool grey);
