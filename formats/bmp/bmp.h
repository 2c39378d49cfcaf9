// BMP files (Windows and OS/2): the readers, the file-backed callbacks and the
// compression-source opener. The writers are formats/bmp_writer.h, the RLE
// row decoder formats/bmp_rle.h.
#pragma once
#include <cstdint>

#include "core/bitmap.h"
#include "core/errors.h"
#include "core/storage.h"
#include "formats/compress_source.h"

// ProcData of a file-backed BMP image (uncompressed, more than 8 bits).
struct BmpFileBackedState {
  uint16_t compression;
  int32_t data_start;  // file position of the first stored row
};

// The readers. Depths 1, 4, 8, 16 (5-5-5), 24 and 32; uncompressed, RLE8 and
// RLE4 pixels. Storage row 0 is the top line. ERR_OK, ERR_NO_NAME, ERR_OPEN,
// ERR_BAD_FORMAT (short or foreign header, a size or depth that cannot be
// held, another compression), ERR_SEEK, ERR_READ (short palette or pixel
// data), ERR_UNSUITABLE (file-backed storage of 8 bits or less),
// ERR_NO_MEMORY, the allocator's codes, ERR_TOO_MANY_COLORS (VGA) and
// ERR_UNSUPPORTED (a display target with no display).
// A file-backed image's rows are the file's rows, so its Origin says the
// file's own order.
ErrorCode bmp_load(const char* path, BitMap& bm, int targets, StorePrefs prefs, int x, int y);
ErrorCode bmp_load_vga(const char* path, BitMap& bm, int targets, StorePrefs prefs, int x, int y);
ErrorCode bmp_load_targa(const char* path, BitMap& bm, int targets, StorePrefs prefs, int x, int y);

ErrorCode bmp_filebacked_begin();
uint16_t bmp_filebacked_read(int handle, int32_t position, uint8_t* buffer, uint16_t count, void* state);
void bmp_filebacked_end(int handle, void* state);

// Leaves a deep file in place (file-backed) or loads it into
// codec_source_bitmap: SOURCE_OPENED, SOURCE_NOT_LOADED, or SOURCE_UNSUITABLE
// below 8 bits per pixel. Orientation 2 asks for the bottom line first.
SourceOpen bmp_compress_source_open(const char* path, int* width, int* height, StorePrefs prefs, int orientation,
                                    uint8_t* grey);
