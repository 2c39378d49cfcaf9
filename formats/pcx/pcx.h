// PCX files: the readers, the file-backed callbacks and the compression-source
// opener. The writers are formats/pcx_writer.h, the run-length codec formats/pcx_rle.h.
#pragma once
#include <cstdint>

#include "core/bitmap.h"
#include "core/errors.h"
#include "core/storage.h"
#include "formats/compress_source.h"
#include "formats/reader_contract.h"

// ProcData of a file-backed PCX image: where decoding of the run-length
// stream goes on, with the read-ahead block and the run it left unfinished,
// so that rows read in order never decode from the top again and every
// coded byte is read from the file once.
struct PcxFileBackedState {
  uint16_t unused;
  int32_t data_position;  // first coded row byte
  int32_t file_position;  // next coded byte to read into the block
  int32_t decoded;        // bytes of the image decoded so far
  uint16_t chunk;         // read-ahead block size: the record's BytesPerLine
  uint8_t run_byte;       // a run left unfinished at decoded
  uint16_t run_left;
  uint8_t* block;  // the read-ahead block, taken at the first read and freed by the end callback
  uint16_t block_position, block_filled;
  bool ended;  // the coded data ran out at decoded
};

// The PCX reader for reader_load: its parse and file-backed callbacks.
extern const ReaderFormat pcx_reader;

// The readers. Planes and depths read: 1 x 1, 4 x 1, 1 x 4, 8 x 1, 8 x 3.
// ERR_OK, ERR_NO_NAME, ERR_OPEN, ERR_BAD_FORMAT (short header, not PCX, an
// empty or inverted window, a line shorter than the width needs, another
// plane layout), ERR_SEEK, ERR_READ (256-colour palette missing),
// ERR_UNSUITABLE (file-backed storage of a multi-plane file), ERR_NO_MEMORY,
// the allocator's codes, ERR_TOO_MANY_COLORS (VGA) and ERR_UNSUPPORTED (a
// display target with no display). Pixel data that ends early leaves the
// rest of the image 0.
inline constexpr ReaderLoadFn pcx_load = reader_variant<pcx_reader, READER_PLAIN>;
inline constexpr ReaderLoadFn pcx_load_vga = reader_variant<pcx_reader, READER_VGA>;
inline constexpr ReaderLoadFn pcx_load_targa = reader_variant<pcx_reader, READER_TARGA>;

// The file-backed callbacks: the start clears the stream decoder, a read
// goes on decoding where the last one stopped (once the data has run out,
// reads past it cost nothing), the end closes the file and frees the block.
ErrorCode pcx_filebacked_begin();
uint16_t pcx_filebacked_read(int handle, int32_t position, uint8_t* buffer, uint16_t count, void* state);
void pcx_filebacked_end(int handle, void* state);

// Loads the file into codec_source_bitmap: SOURCE_OPENED, SOURCE_NOT_LOADED,
// or SOURCE_UNSUITABLE below 8 bits per pixel. Orientation 2 asks
// for the bottom line first.
SourceOpen pcx_compress_source_open(const char* path, int* width, int* height, StorePrefs prefs, int orientation,
                                    uint8_t* grey);
