// GIF files: the readers of a file's first image and the compression-source
// opener. The LZW codec is formats/gif_lzw.h, the writer formats/gif_writer.h.
#pragma once
#include <cstdint>

#include "core/bitmap.h"
#include "core/errors.h"
#include "core/storage.h"
#include "formats/compress_source.h"
#include "formats/reader_contract.h"

// The GIF reader for reader_load: its parse only, as a GIF image is never left in its file.
extern const ReaderFormat gif_reader;

// Every image loads as 8 bits per pixel, whatever the table size; Colors is
// the size of the table in use (a file without one gets a grey ramp of 256),
// and storage row 0 is the bottom line. ERR_OK, ERR_NO_NAME, ERR_OPEN,
// ERR_BAD_FORMAT (not GIF, an empty image, a root code size outside 2..8, or
// a code that cannot occur), ERR_READ (no image, a short descriptor or table,
// image data that ends early), ERR_UNSUITABLE (file-backed storage asked
// for), ERR_NO_MEMORY, the allocator's codes, ERR_TOO_MANY_COLORS (VGA) and
// ERR_UNSUPPORTED (a display target with no display). An end code before the
// last line is no error: the lines it leaves are index 0.
inline constexpr ReaderLoadFn gif_load = reader_variant<gif_reader, READER_PLAIN>;
inline constexpr ReaderLoadFn gif_load_vga = reader_variant<gif_reader, READER_VGA>;
inline constexpr ReaderLoadFn gif_load_targa = reader_variant<gif_reader, READER_TARGA>;

// Loads the file into codec_source_bitmap for the compressor: SOURCE_OPENED, or
// SOURCE_NOT_LOADED. Orientation 2 asks for the bottom line first.
SourceOpen gif_compress_source_open(const char* path, int* width, int* height, StorePrefs prefs, int orientation,
                                    uint8_t* grey);

// Entry points kept for callers of the library; they do nothing, and no program calls them.
void gif_empty_a();
void gif_empty_b();
void gif_empty_c();
