// BMP files (Windows and OS/2): the readers, the file-backed callbacks and the
// compression-source opener. The writers are formats/bmp_writer.h, the RLE
// row decoder formats/bmp_rle.h.
#pragma once
#include <cstdint>

#include "core/bitmap.h"
#include "core/errors.h"
#include "core/storage.h"
#include "formats/compress_source.h"
#include "formats/reader_contract.h"

// ProcData of a file-backed BMP image (uncompressed, more than 8 bits).
using BmpFileBackedState = ReaderRowsInFile;

// The BMP reader for reader_load: its parse and file-backed callbacks.
extern const ReaderFormat bmp_reader;

// The readers. Depths 1, 4, 8, 16 (5-5-5), 24 and 32; uncompressed, RLE8 and
// RLE4 pixels. Storage row 0 is the top line. ERR_OK, ERR_NO_NAME, ERR_OPEN,
// ERR_BAD_FORMAT (short or foreign header, a size or depth that cannot be
// held, another compression), ERR_SEEK, ERR_READ (short palette or pixel
// data), ERR_UNSUITABLE (file-backed storage of 8 bits or less),
// ERR_NO_MEMORY, the allocator's codes, ERR_TOO_MANY_COLORS (VGA) and
// ERR_UNSUPPORTED (a display target with no display).
// A file-backed image's rows are the file's rows, so its Origin says the
// file's own order.
inline constexpr ReaderLoadFn bmp_load = reader_variant<bmp_reader, READER_PLAIN>;
inline constexpr ReaderLoadFn bmp_load_vga = reader_variant<bmp_reader, READER_VGA>;
inline constexpr ReaderLoadFn bmp_load_targa = reader_variant<bmp_reader, READER_TARGA>;

// The file-backed callbacks: a compressed file delivers no bytes.
inline constexpr BitMapStartProc bmp_filebacked_begin = reader_filebacked_begin;
inline constexpr BitMapReadProc bmp_filebacked_read = reader_filebacked_read;
inline constexpr BitMapCloseProc bmp_filebacked_end = reader_filebacked_end;

// Leaves a deep file in place (file-backed) or loads it into
// codec_source_bitmap: SOURCE_OPENED, SOURCE_NOT_LOADED, or SOURCE_UNSUITABLE
// below 8 bits per pixel. Orientation 2 asks for the bottom line first.
SourceOpen bmp_compress_source_open(const char* path, int* width, int* height, StorePrefs prefs, int orientation,
                                    uint8_t* grey);
