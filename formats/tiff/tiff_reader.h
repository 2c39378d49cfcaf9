// The TIFF reader: the first image of a file in either byte order, bilevel,
// 4- or 8-bit grey, colour-mapped or RGB, uncompressed, PackBits, LZW or
// CCITT modified Huffman, into a caller's BitMap; its compression-source
// opener; the callbacks of an uncompressed image left in its file.
#pragma once
#include <cstdint>

#include "core/bitmap.h"
#include "core/errors.h"
#include "core/storage.h"
#include "formats/compress_source.h"
#include "formats/reader_contract.h"

// ProcData of a file-backed TIFF record; the strip tables belong to it.
struct TifFileBackedState {
  uint16_t compression;
  uint32_t data_position;  // where the file stood when the record was set up
  uint32_t* strip_offsets;
  uint32_t* strip_byte_counts;
  uint16_t strip_count;
  uint32_t rows_per_strip;
  uint32_t line_bytes;  // one row in the file
};

// The TIFF reader for reader_load: its parse and file-backed callbacks.
extern const ReaderFormat tif_reader;

// (path, BitMap, targets, StorePrefs, x, y) -> ERR_OK or a negative code.
inline constexpr ReaderLoadFn tif_load = reader_variant<tif_reader, READER_PLAIN>;
inline constexpr ReaderLoadFn tif_load_vga = reader_variant<tif_reader, READER_VGA>;
inline constexpr ReaderLoadFn tif_load_targa = reader_variant<tif_reader, READER_TARGA>;

// Fills codec_source_bitmap, top line first whatever is asked: SOURCE_OPENED,
// SOURCE_NOT_LOADED, or SOURCE_UNSUITABLE below 8 bits per pixel. An
// uncompressed file stays in the file; a compressed one is loaded into storage.
SourceOpen tif_compress_source_open(const char* path, int* width, int* height, StorePrefs prefs, int orientation,
                                    uint8_t* grey_out);

inline constexpr BitMapStartProc tif_filebacked_begin = reader_filebacked_begin;
// Bytes of the image data from position (row r at r x line bytes); a
// compressed file delivers none.
uint16_t tif_filebacked_read(int handle, int32_t position, uint8_t* buffer, uint16_t count, void* state);
// Closes the file and frees both strip tables.
void tif_filebacked_end(int handle, void* state);
