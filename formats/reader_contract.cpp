/*
 * Carries an image load from opening the file to the finished record. reader_load builds a
 * ReaderLoad, opens the file and hands over to the format's parse, which calls the other steps in
 * turn. After reader_prepare the load either leaves the pixels in the file through
 * reader_keep_in_file, or moves row by row through reader_begin_rows, reader_row and
 * reader_put_row to reader_finish. The flags prepared and succeeded, with the handle, tell the
 * destructor what to undo. Display output goes through the shared reader_display table.
 */
#include "formats/reader_contract.h"

#include <algorithm>
#include <cstring>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/file_name.h"
#include "core/palette.h"

ReaderDisplay reader_display{};

void reader_display_reset() { reader_display = ReaderDisplay{}; }

namespace {

// Starts from the storage flag and adds the one display the variant serves. Example: targets 7
// gives 4 for the plain variant, 5 for VGA and 6 for TARGA.
int honoured_targets(int targets, ReaderVariant variant) {
  int kept = targets & LOAD_TO_BITMAP;
  if (variant == READER_VGA) kept |= targets & LOAD_TO_VGA;
  if (variant == READER_TARGA) kept |= targets & LOAD_TO_TARGA;
  return kept;
}

// All five must be present, because set_up_screen and reader_put_row call them without another
// check.
bool vga_installed() {
  const ReaderDisplay& d = reader_display;
  return d.vga_try_hicolor_mode && d.vga_set_resolution && d.vga_load_palette && d.svga_pick_mode &&
         d.vga_put_bitmap_row;
}

bool same_geometry(const BitMap& bm, const ReaderImage& image) {
  // A negative row size means no match. Size is compared as well, so storage is reused only when
  // it holds exactly these rows.
  int32_t row = bitmap_row_bytes(image.width, image.bits_per_pixel);
  return row >= 0 && bm.Width == image.width && bm.Height == image.height && bm.BitsPerPixel == image.bits_per_pixel &&
         bm.Size == static_cast<uint32_t>(row) * image.height;
}

// A record set up afresh forgets what it pointed to, so that nothing stale
// is released or called later.
void init_record(BitMap& bm, const ReaderImage& image, int x, int y) {
  bitmap_init(bm, image.width, image.height, image.bits_per_pixel);
  bm.Memory = nullptr;
  bm.Handle = 0;
  bm.Cache = nullptr;
  bm.ProcData = nullptr;
  bm.StartProc = nullptr;
  bm.ReadProc = nullptr;
  bm.CloseProc = nullptr;
  bm.XPosition = static_cast<int16_t>(x);
  bm.YPosition = static_cast<int16_t>(y);
}

void describe(BitMap& bm, const char* path, int handle, const ReaderImage& image) {
  bm.Colors = static_cast<int16_t>(image.colors);
  bm.Palette = image.palette;
  // A reused record still has the flags of its earlier image, so they are cleared before grey is
  // decided again.
  bm.Flags &= static_cast<uint16_t>(~(BMF_GREY | BMF_OPTIMIZED));
  if (bm.BitsPerPixel <= 8 && palette_is_grey(bm.Palette.data(), std::clamp(image.colors, 0, 256)))
    bm.Flags |= BMF_GREY;
  // Needs the file still open, so this comes before the handle is handed over. An unknown length
  // is recorded as 0.
  int32_t length = file_length(handle);
  bm.FileSize = length < 0 ? 0 : static_cast<uint32_t>(length);
  bm.Origin = image.origin;
  bm.ColorOrder = image.color_order;
  bm.Format = image.format;
  char name[kFileNameField];
  file_base_name(path, name);
  bm.FileName = name;
}

ErrorCode set_up_screen(ReaderLoad& load) {
  const ReaderDisplay& d = reader_display;
  BitMap& bm = load.bitmap;
  int type = 0, width = bm.Width, height = bm.Height;
  if (!d.vga_try_hicolor_mode(&type, &width, &height)) {
    if (!d.vga_set_resolution()) return ERR_UNSUPPORTED;
    d.vga_load_palette(bm.Palette.data());
    // The 8-bit mode cannot show deeper images, so the screen is dropped as a target. With targets
    // 5 the load goes on into storage alone; with targets 1 nothing is left and the load fails
    // just below.
    if (bm.BitsPerPixel > 8) load.targets &= ~LOAD_TO_VGA;
  }
  if (load.targets == 0) return ERR_TOO_MANY_COLORS;
  if (load.targets & LOAD_TO_VGA) d.svga_pick_mode(&load.screen_type, &load.screen_width, &load.screen_height);
  return ERR_OK;
}

}  // namespace

ReaderLoad::ReaderLoad(BitMap& bm, int targets_in, StorePrefs prefs_in, int x_in, int y_in, ReaderVariant variant)
    : bitmap(bm), targets(honoured_targets(targets_in, variant)), prefs(prefs_in), x(x_in), y(y_in) {}

ReaderLoad::~ReaderLoad() {
  // Until reader_prepare has run, the record is still the caller's own, so a failed open does not
  // release it.
  if (prepared && !succeeded) bitmap_free(bitmap);
  if (handle > 0) file_close(handle);
}

ErrorCode reader_open(ReaderLoad& load, const char* path) {
  bitmap_validate(load.bitmap);
  if (path == nullptr) return ERR_NO_NAME;
  // Display checks come before the open, so a refused target never touches the file.
  if ((load.targets & LOAD_TO_VGA) && !vga_installed()) return ERR_UNSUPPORTED;
  if ((load.targets & LOAD_TO_TARGA) && reader_display.targa_put_bitmap_row == nullptr) return ERR_UNSUPPORTED;
  int handle = file_open(path, FILE_READ_ONLY, FILE_PERM_READ);
  if (handle <= 0) return ERR_OPEN;
  load.handle = handle;
  return ERR_OK;
}

ErrorCode reader_prepare(ReaderLoad& load, const char* path, const ReaderImage& image) {
  BitMap& bm = load.bitmap;
  // A file-backed record owns an open file and a cache that a new image
  // would otherwise forget.
  if (bm.Flags & BMF_FILE_BACKED) bitmap_free(bm);
  // Storage of the same geometry is kept and overwritten. Otherwise the old storage is released
  // first, since init_record clears the pointers that lead to it.
  if (!(bm.Flags & BMF_ALLOCATED) || !same_geometry(bm, image)) {
    if (bm.Flags & BMF_ALLOCATED) bitmap_free(bm);
    init_record(bm, image, load.x, load.y);
  }
  // Set before storage is attached, so that a failure from here on makes the destructor release
  // the record.
  load.prepared = true;
  describe(bm, path, load.handle, image);
  if ((load.targets & LOAD_TO_BITMAP) && !(bm.Flags & BMF_ALLOCATED)) {
    if (ErrorCode result = bitmap_allocate(bm, load.prefs); result != ERR_OK) return result;
  }
  // The file's position counts only when the caller asked for 0, 0; any other position wins.
  if (load.x == 0 && load.y == 0 && image.has_position) bitmap_set_position(bm, image.x, image.y);
  // Comes last because the screen setup uses the record's size, depth and palette.
  if (load.targets & LOAD_TO_VGA) return set_up_screen(load);
  return ERR_OK;
}

bool reader_file_backed(const ReaderLoad& load) { return load.bitmap.Flags & BMF_FILE_BACKED; }

ErrorCode reader_keep_in_file(ReaderLoad& load, const ReaderFileBackedProcs& procs, const void* state,
                              size_t state_bytes, uint16_t file_bytes_per_line) {
  BitMap& bm = load.bitmap;
  platform::HeapBuffer data(state_bytes);
  if (!data.ok()) return ERR_NO_MEMORY;
  // The state is copied, so a parse may pass a local variable.
  std::memcpy(data.data(), state, state_bytes);
  bm.StartProc = procs.start;
  bm.ReadProc = procs.read;
  bm.CloseProc = procs.close;
  bm.ProcData = data.release();  // bitmap_free frees it
  bm.Handle = load.handle;
  bm.FileBytesPerLine = file_bytes_per_line;
  // The record now owns the file. Without this the destructor would close the handle that later
  // reads depend on.
  load.handle = -1;
  load.succeeded = true;
  return ERR_OK;
}

ErrorCode reader_begin_rows(ReaderLoad& load, size_t row_bytes) {
  BitMap& bm = load.bitmap;
  // The rows will be in storage, so callbacks from an earlier file-backed image must not stay
  // behind.
  bm.StartProc = nullptr;
  bm.ReadProc = nullptr;
  bm.CloseProc = nullptr;
  // Such storage can be addressed directly, so rows are decoded into it and need no buffer.
  if (bm.Flags & BMF_DIRECT) return ERR_OK;
  load.row_buffer = platform::HeapBuffer(std::max<size_t>(row_bytes, bm.BytesPerLine));
  if (!load.row_buffer.ok()) return ERR_NO_MEMORY;
  load.row_buffer.zero();
  return ERR_OK;
}

uint8_t* reader_row(ReaderLoad& load, int j) {
  if (load.bitmap.Flags & BMF_DIRECT) return bitmap_pixel_address(load.bitmap, j, 0);
  // The same buffer serves every row, so each row must be put before the next is decoded. It still
  // holds the previous row's bytes.
  return load.row_buffer.data();
}

ErrorCode reader_put_row(ReaderLoad& load, int j, const uint8_t* row) {
  BitMap& bm = load.bitmap;
  // A record that kept its storage from an earlier image of this size gets
  // the new rows too, so that pixels and description agree.
  if (!(bm.Flags & BMF_DIRECT) && (bm.Flags & BMF_ALLOCATED)) {
    int stored = bitmap_put_row(bm, row, j, bm.BytesPerLine);
    if (stored < 0) return failure_code(stored);
  }
  bool top_first = bm.Origin & 2;
  if (load.targets & LOAD_TO_VGA) {
    ErrorCode shown = reader_display.vga_put_bitmap_row(bm, row, bm.Width, bm.Height, top_first ? j : bm.Height - 1 - j,
                                                        load.screen_type, load.screen_width, load.screen_height);
    if (shown != ERR_OK) return shown;
  }
  if (load.targets & LOAD_TO_TARGA)
    reader_display.targa_put_bitmap_row(bm, row, bm.Width, top_first ? bm.Height - 1 - j : j);
  return ERR_OK;
}

ErrorCode reader_finish(ReaderLoad& load) {
  load.succeeded = true;
  return ERR_OK;
}

ErrorCode reader_filebacked_begin() { return ERR_OK; }

uint16_t reader_filebacked_read(int handle, int32_t position, uint8_t* buffer, uint16_t count, void* state) {
  const auto* s = static_cast<const ReaderRowsInFile*>(state);
  if (s == nullptr || s->compression != 0 || position < 0) return 0;
  // position counts from the first stored row. The sum is made in 64 bits, as two 32-bit values
  // could overflow.
  if (!file_seek_to(handle, int64_t{s->data_start} + position)) return 0;
  return file_read(handle, buffer, count);
}

// Leaves the state alone; bitmap_free releases it.
void reader_filebacked_end(int handle, void*) { file_close(handle); }

ErrorCode reader_load(const ReaderFormat& format, ReaderVariant variant, const char* path, BitMap& bm, int targets,
                      StorePrefs prefs, int x, int y) {
  // Lives until the return, so its destructor cleans up after the parse whatever code comes back.
  ReaderLoad load(bm, targets, prefs, x, y, variant);
  if (ErrorCode r = reader_open(load, path); r != ERR_OK) return r;
  return format.parse(load, path);
}

ReaderReadBuffer::ReaderReadBuffer() { file_buffer_begin(); }
ReaderReadBuffer::~ReaderReadBuffer() { file_buffer_end(); }

bool reader_read_exact(int handle, uint8_t* destination, size_t count) {
  while (count > 0) {
    // Piece sizes are 16-bit, so 70000 bytes are read as 32768, 32768 and 4464. After a false the
    // destination may be partly filled; a count of 0 gives true.
    auto piece = static_cast<uint16_t>(std::min<size_t>(count, 32768));
    if (file_read_buffered(handle, destination, piece) != piece) return false;
    destination += piece;
    count -= piece;
  }
  return true;
}
