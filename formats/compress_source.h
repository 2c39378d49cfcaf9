// The compressor's one source image: a program-wide BitMap filled by an
// opener (one per readable format, or one for a caller's BitMap), read as
// rows of 24-bit B, G, R pixels or 8-bit grey levels, and closed.
#pragma once
#include <cstdint>

#include "core/bitmap.h"
#include "core/errors.h"
#include "core/storage.h"

extern BitMap codec_source_bitmap;
extern int16_t codec_source_row;  // the storage row the next read delivers

// What a compression-source opener reports.
// clang-format off: it reads the attribute as the start of a braced list
enum [[nodiscard]] SourceOpen : int16_t{
    SOURCE_OPENED = 1,                   // codec_source_bitmap holds the image
    SOURCE_NOT_LOADED = 0,               // the file cannot be loaded
    SOURCE_UNSUITABLE = ERR_UNSUITABLE,  // fewer than 8 bits per pixel; nothing is kept
};
// clang-format on

// Row order argument of the openers: bottom line first; any other value asks for the top line first.
inline constexpr int kSourceBottomFirst = 2;

// The openers' shared steps: an empty 24-bit source to load into, and, once
// loaded, its size out, the row order asked for and the grey flag. With
// needs_8_bits a source of fewer bits is released: SOURCE_UNSUITABLE.
BitMap& compress_source_start();
SourceOpen compress_source_loaded(int* width, int* height, int row_order, uint8_t* grey, bool needs_8_bits);

// Sets Origin and codec_source_row of a loaded source so that reading
// delivers the row order asked for. Afterwards Origin tells the reading
// direction (top codes step down from the last row), not the storage order.
void compress_source_set_order(BitMap& source, int row_order);

// Shares the caller's record and storage (never released through
// compress_source_close): SOURCE_OPENED, or SOURCE_UNSUITABLE.
SourceOpen compress_bitmap_source_open(BitMap& bm, int* width, int* height, StorePrefs prefs, int row_order,
                                       uint8_t* grey);
// Delivers count rows from codec_source_row on, each width x 3 bytes B, G, R,
// or width grey levels for a grey 8-bit source; returns the rows delivered.
[[nodiscard]] int compress_source_read_rows(uint8_t* buffer, int count);
// Palette entries (R, G, B) of a 1-, 4- or 8-bit row as B, G, R bytes;
// output_bytes is the output row's size.
void compress_expand_palette_row(const uint8_t* indices, uint8_t* out, const uint8_t* palette, uint32_t output_bytes,
                                 int bits_per_pixel, int color_order);
// Releases the source's storage and rewinds codec_source_row.
void compress_source_close();

void compress_source_reset();  // tests: an empty source record, forgotten without release
