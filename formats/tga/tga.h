// TGA files: the readers, the file-backed callbacks and the compression-source
// opener. The writer is formats/tga_writer.h, the packet decoder formats/tga_rle.h.
#pragma once
#include <cstdint>

#include "core/bitmap.h"
#include "core/errors.h"
#include "core/storage.h"
#include "formats/compress_source.h"
#include "formats/reader_contract.h"

// ProcData of a file-backed TGA image.
struct TgaFileBackedState {
  ReaderRowsInFile rows;        // compression 1 marks run-length packets
  uint8_t file_bytes_per_byte;  // 2 for the grey and alpha pairs of a 16-bit grey file, else 1
};

// The TGA reader for reader_load: its parse and file-backed callbacks.
extern const ReaderFormat tga_reader;

// The readers: ERR_OK, ERR_NO_NAME, ERR_OPEN, ERR_READ (header, identification,
// colour map or pixel data short), ERR_BAD_FORMAT (not a TGA file, or a kind
// of TGA that cannot be decoded), ERR_TGA_TYPE (a grey file of neither 8 nor
// 16 bits a pixel; 16-bit grey files load as 8-bit grey), ERR_NO_MEMORY, the allocator's codes,
// ERR_TOO_MANY_COLORS (VGA) and ERR_UNSUPPORTED (a display target with no display).
inline constexpr ReaderLoadFn tga_load = reader_variant<tga_reader, READER_PLAIN>;
inline constexpr ReaderLoadFn tga_load_vga = reader_variant<tga_reader, READER_VGA>;
inline constexpr ReaderLoadFn tga_load_targa = reader_variant<tga_reader, READER_TARGA>;

// The file-backed callbacks: a run-length file delivers no bytes; a 16-bit
// grey file delivers its grey bytes, the alpha dropped.
inline constexpr BitMapStartProc tga_filebacked_begin = reader_filebacked_begin;
uint16_t tga_filebacked_read(int handle, int32_t position, uint8_t* buffer, uint16_t count, void* state);
inline constexpr BitMapCloseProc tga_filebacked_end = reader_filebacked_end;

// Loads the file into codec_source_bitmap for the compressor: SOURCE_OPENED, or
// SOURCE_NOT_LOADED. Orientation 2 asks for the bottom line first.
SourceOpen tga_compress_source_open(const char* path, int* width, int* height, StorePrefs prefs, int orientation,
                                    uint8_t* grey);
