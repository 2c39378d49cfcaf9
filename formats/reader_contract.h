// The steps every image reader shares: opening the file, preparing the
// caller's record, attaching storage, showing rows on a display while they
// arrive, leaving pixels in the file, and releasing everything on failure.
//
// A format's reader is one parse function, named by the format's
// ReaderFormat, that drives a ReaderLoad which reader_load has opened:
//
//   ErrorCode parse(ReaderLoad& load, const char* path) {
//     ... read the header and palette into a ReaderImage ...
//     if (ErrorCode r = reader_prepare(load, path, image); r != ERR_OK) return r;
//     if (reader_file_backed(load)) return reader_keep_in_file(load, procs, &state, sizeof state, row_bytes);
//     if (ErrorCode r = reader_begin_rows(load, widest_row); r != ERR_OK) return r;
//     for (int j = 0; j < height; ++j) {
//       uint8_t* row = reader_row(load, j);
//       ... decode file row j into row; a short file returns ERR_READ ...
//       if (ErrorCode r = reader_put_row(load, j, row); r != ERR_OK) return r;
//     }
//     return reader_finish(load);
//   }
//
// Returning early from anywhere is safe: the load's destructor closes the
// file, frees the row buffer and, unless reader_finish or reader_keep_in_file
// succeeded, releases the record's storage. The three variants of a format
// (plain, VGA, TARGA) run the same parse function with their ReaderVariant.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/bitmap.h"
#include "core/errors.h"
#include "core/storage.h"
#include "platform/memory/heap_buffer.h"

// Target flags of every reader, OR-ed together.
enum LoadTarget : int {
  LOAD_TO_VGA = 0x0001,     // show each row on VGA or SuperVGA (VGA variants)
  LOAD_TO_TARGA = 0x0002,   // write each row to the TARGA board (board variants)
  LOAD_TO_BITMAP = 0x0004,  // keep the rows in the record's storage
};

// Which display targets a reader variant honours; the others are ignored.
enum ReaderVariant { READER_PLAIN, READER_VGA, READER_TARGA };

// The display calls a reader makes while it loads. The display subsystem
// installs them; while a member is null, asking a variant for that target
// gives ERR_UNSUPPORTED.
struct ReaderDisplay {
  // Sets a hi-colour mode for the image's size when one is available: 1, else 0.
  int (*vga_try_hicolor_mode)(int* type, int* width, int* height);
  // Sets the 8-bit mode of the current resolution index: false when the
  // display has no mode to show rows on (no VGA).
  bool (*vga_set_resolution)();
  void (*vga_load_palette)(const uint8_t* palette);  // 256 R, G, B entries
  // The screen type and size the row writer needs.
  void (*svga_pick_mode)(int* type, int* width, int* height);
  // One image row to the screen at a line counted from the top.
  void (*vga_put_bitmap_row)(BitMap& bm, const uint8_t* row, int width, int height, int line, int screen_type,
                             int screen_width, int screen_height);
  // One image row to the board at a line counted from the bottom.
  void (*targa_put_bitmap_row)(BitMap& bm, const uint8_t* row, int width, int line);
};

extern ReaderDisplay reader_display;
void reader_display_reset();  // tests: no display installed

// What a format's header tells about the image.
struct ReaderImage {
  int width = 0;
  int height = 0;
  int bits_per_pixel = 0;  // the record's depth
  int colors = 0;          // palette entries in use
  uint8_t origin = ORIGIN_TOP_LEFT;
  uint8_t color_order = COLOR_ORDER_RGB;
  int16_t format = 0;
  bool has_position = false;  // the file stores a display position
  int16_t x = 0, y = 0;
  std::array<uint8_t, 256 * 3> palette{};  // starts all zero
};

// One load in progress; owns the open file and, until the load succeeds,
// the record's storage.
struct ReaderLoad {
  ReaderLoad(BitMap& bm, int targets, StorePrefs prefs, int x, int y, ReaderVariant variant);
  ~ReaderLoad();
  ReaderLoad(const ReaderLoad&) = delete;
  ReaderLoad& operator=(const ReaderLoad&) = delete;

  BitMap& bitmap;
  int targets;  // only those the variant honours
  StorePrefs prefs;
  int x, y;
  int handle = -1;  // the open file; -1 once closed or handed to the record
  bool prepared = false;
  bool succeeded = false;
  int screen_type = 0, screen_width = 0, screen_height = 0;
  platform::HeapBuffer row_buffer;
};

// Checks the record, the path and the display targets, then opens the file:
// ERR_OK, ERR_NO_NAME, ERR_UNSUPPORTED (a display target with no display) or ERR_OPEN.
ErrorCode reader_open(ReaderLoad& load, const char* path);
// Prepares and describes the record, attaches storage when the rows are to
// be kept, takes the file's position and sets up the screen: ERR_OK, the
// allocator's code, ERR_UNSUPPORTED (rows for a screen the display does not
// have) or ERR_TOO_MANY_COLORS.
ErrorCode reader_prepare(ReaderLoad& load, const char* path, const ReaderImage& image);
// True when the allocator chose to leave the pixels in the file.
bool reader_file_backed(const ReaderLoad& load);

// The callbacks of a file-backed image of one format.
struct ReaderFileBackedProcs {
  BitMapStartProc start;
  BitMapReadProc read;
  BitMapCloseProc close;
};
// Hands the open file and a copy of the format's state to a file-backed
// record and ends the load: ERR_OK, or ERR_NO_MEMORY (the storage is released).
ErrorCode reader_keep_in_file(ReaderLoad& load, const ReaderFileBackedProcs& procs, const void* state,
                              size_t state_bytes, uint16_t file_bytes_per_line);

// Takes the row buffer when rows cannot be decoded into the storage itself;
// it holds at least row_bytes and the record's BytesPerLine. ERR_OK or ERR_NO_MEMORY.
ErrorCode reader_begin_rows(ReaderLoad& load, size_t row_bytes);
// Where file row j is to be decoded.
uint8_t* reader_row(ReaderLoad& load, int j);
// Stores row j (unless it was decoded in place) and shows it on the targets.
ErrorCode reader_put_row(ReaderLoad& load, int j, const uint8_t* row);
// Ends a load whose rows all arrived: ERR_OK.
ErrorCode reader_finish(ReaderLoad& load);

// ProcData of a file-backed image whose rows lie one after another from a
// data start (TGA, BMP).
struct ReaderRowsInFile {
  uint16_t compression;  // 0: rows stored as they are; else coded, so nothing can be read in place
  int32_t data_start;    // file position of the first stored row
};
// The file-backed callbacks the formats share: a start that does nothing,
// the read of a ReaderRowsInFile image, and an end that closes the file.
ErrorCode reader_filebacked_begin();
uint16_t reader_filebacked_read(int handle, int32_t position, uint8_t* buffer, uint16_t count, void* state);
void reader_filebacked_end(int handle, void* state);

// A format's parse of one opened load, as the steps above.
using ReaderParseFn = ErrorCode (*)(ReaderLoad& load, const char* path);

// One image format as its readers see it.
struct ReaderFormat {
  ReaderParseFn parse;
  ReaderFileBackedProcs file_backed;  // the callbacks of an image left in its file
};

// Every reader variant: (path, BitMap, targets, StorePrefs, x, y) -> ERR_OK or a negative code.
using ReaderLoadFn = ErrorCode (*)(const char* path, BitMap& bm, int targets, StorePrefs prefs, int x, int y);

// Opens path for a load of the variant and runs the format's parse on it.
ErrorCode reader_load(const ReaderFormat& format, ReaderVariant variant, const char* path, BitMap& bm, int targets,
                      StorePrefs prefs, int x, int y);

// A format's reader in one variant, for the names its callers use.
template <const ReaderFormat& Format, ReaderVariant Variant>
ErrorCode reader_variant(const char* path, BitMap& bm, int targets, StorePrefs prefs, int x, int y) {
  return reader_load(Format, Variant, path, bm, targets, prefs, x, y);
}

// Holds the shared read buffer for the life of the holder.
struct ReaderReadBuffer {
  ReaderReadBuffer();
  ~ReaderReadBuffer();
  ReaderReadBuffer(const ReaderReadBuffer&) = delete;
  ReaderReadBuffer& operator=(const ReaderReadBuffer&) = delete;
};
// Reads count bytes through the shared read buffer; false when the file ends first.
bool reader_read_exact(int handle, uint8_t* destination, size_t count);
