// TGA files: the readers, the file-backed callbacks and the compression-source
// opener. The writer is formats/tga_writer.h, the packet decoder formats/tga_rle.h.
#pragma once
#include <cstdint>

#include "core/bitmap.h"
#include "core/errors.h"
#include "core/storage.h"
#include "formats/compress_source.h"

// ProcData of a file-backed TGA image.
struct TgaFileBackedState {
  uint16_t run_length;  // 1: the pixels are run-length packets and cannot be read in place
  int32_t data_start;   // file position of the first pixel row
};

// The readers: ERR_OK, ERR_NO_NAME, ERR_OPEN, ERR_READ (header, identification,
// colour map or pixel data short), ERR_BAD_FORMAT (not a TGA file, or a kind
// of TGA that cannot be decoded), ERR_NO_MEMORY, the allocator's codes,
// ERR_TOO_MANY_COLORS (VGA) and ERR_UNSUPPORTED (a display target with no display).
ErrorCode tga_load(const char* path, BitMap& bm, int targets, StorePrefs prefs, int x, int y);
ErrorCode tga_load_vga(const char* path, BitMap& bm, int targets, StorePrefs prefs, int x, int y);
ErrorCode tga_load_targa(const char* path, BitMap& bm, int targets, StorePrefs prefs, int x, int y);

ErrorCode tga_filebacked_begin();
uint16_t tga_filebacked_read(int handle, int32_t position, uint8_t* buffer, uint16_t count, void* state);
void tga_filebacked_end(int handle, void* state);

// Loads the file into codec_source_bitmap for the compressor: SOURCE_OPENED, or
// SOURCE_NOT_LOADED. Orientation 2 asks for the bottom line first.
SourceOpen tga_compress_source_open(const char* path, int* width, int* height, StorePrefs prefs, int orientation,
                                    uint8_t* grey);
