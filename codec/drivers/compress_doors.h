// The compress front doors: one per readable source format and one for a
// caller's BitMap. Each sets up the run, checks the source's kind, opens it
// as the compression source, computes a palette when one is stored, and
// hands everything to the compress driver. ERR_OK or a negative code.
#pragma once
#include <cstdint>

#include "core/bitmap.h"

ErrorCode compress_tga_file(const char* source_path, const char* target_path, int16_t format, int16_t qfactor,
                            int16_t save_palette);
ErrorCode compress_pcx_file(const char* source_path, const char* target_path, int16_t format, int16_t qfactor,
                            int16_t save_palette);
ErrorCode compress_bmp_file(const char* source_path, const char* target_path, int16_t format, int16_t qfactor,
                            int16_t save_palette);
ErrorCode compress_tif_file(const char* source_path, const char* target_path, int16_t format, int16_t qfactor,
                            int16_t save_palette);
ErrorCode compress_gif_file(const char* source_path, const char* target_path, int16_t format, int16_t qfactor,
                            int16_t save_palette);
// The caller's BitMap keeps its storage and stays usable afterwards.
ErrorCode compress_bitmap(BitMap& bm, const char* target_path, int16_t format, int16_t qfactor, int16_t save_palette);
