// TIFF output in the system's one layout: little-endian, one uncompressed
// image in strips below 8192 bytes, bilevel, 8-bit grey or colour-mapped,
// or 24-bit RGB. tif_save writes a whole BitMap; the row writer streams
// decoded 24-bit rows into a file without one.
#pragma once
#include <cstdint>

#include "core/bitmap.h"
#include "core/errors.h"

inline constexpr uint32_t TIF_WRITE_RESOLUTION = 150;
inline constexpr uint32_t TIF_STRIP_MAX_BYTES = 8192;

// Row bytes of the open row writer.
extern uint16_t tif_writer_row_bytes;

struct TiffStripPlan {
  uint32_t row_bytes;       // b
  uint32_t rows_per_strip;  // m: the most rows below TIF_STRIP_MAX_BYTES, at least 1
  uint32_t strip_count;     // n
};

TiffStripPlan tif_plan_strips(int width, int height, int bits);
// Fills n byte counts: m x b for every strip but the last, the rest for the last.
void tif_strip_byte_counts(const TiffStripPlan& plan, int height, uint32_t* counts);

// Writes everything before the strips of a new file and leaves it at the
// first strip. palette (256 R, G, B) chooses the photometric interpretation:
// 1 bit BlackIsZero when entry 0 is the darker, else WhiteIsZero; 8 bits
// BlackIsZero for the exact grey ramp (or no palette), else a ColorMap.
// ERR_OK, ERR_SEEK, ERR_WRITE or ERR_NO_MEMORY.
ErrorCode tif_write_ifd(int handle, int width, int height, int bits, const uint8_t* palette, uint32_t strip_count,
                        const uint32_t* strip_byte_counts, uint32_t rows_per_strip, uint16_t compression);
// The 10-byte header and one 12-byte entry, into the block written before the strips.
int tif_write_file_header(uint8_t* out, uint16_t entry_count);
void tif_write_ifd_entry(uint8_t* out, uint16_t tag, uint16_t type, uint32_t count, uint32_t value);

// bits 1, 8 or 24; the caller's record is not changed.
ErrorCode tif_save(const char* path, BitMap& bm, int bits);

// bits 8 or 24; the row step is ignored, rows are written as they arrive.
// A handle above 0, or a negative code.
// The file takes the target's place only when file_commit is called on the
// handle after the last row; a close before that leaves the target as it was.
[[nodiscard]] int tif_writer_open(const char* path, int width, int height, int bits, const uint8_t* palette,
                                  int row_step);
// row_count rows of tif_writer_row_bytes each, one after the other: ERR_OK or ERR_WRITE.
ErrorCode tif_writer_write_rows(int handle, const uint8_t* rows, int row_count, int bits);
void tif_writer_close(int handle);

// Rewrites the strip tables of a file laid out by tif_write_ifd with the
// strips' real sizes: false when the file cannot be read back, a seek
// fails or a write is short.
// No program calls it; it is part of the library.
[[nodiscard]] bool tif_rewrite_strip_tables(int handle, const uint32_t* strip_sizes, uint32_t strip_count);
