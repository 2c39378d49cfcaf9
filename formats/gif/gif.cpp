/*
 * Decodes the first image of a GIF into 8-bit rows stored bottom line first. parse reads the
 * header into a GifImage, lets the shared reader steps prepare the target, then has decode_pixels
 * pull one index at a time from the LZW decoder and place the lines in the order LineOrder gives.
 * Everything is read in sequence from one handle, so read_header must stop exactly where the
 * compressed data begins. The compression source opener uses the same load.
 */
#include "formats/gif/gif.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/errors.h"
#include "core/file_headers.h"
#include "core/file_io.h"
#include "core/fileinfo.h"
#include "formats/compress_source.h"
#include "formats/gif/gif_lzw.h"
#include "formats/reader_contract.h"
#include "platform/memory/heap_buffer.h"

namespace {

// A colour table of 2^(field + 1) entries into the image's palette.
bool read_table(int handle, int field, ReaderImage& image) {
  // Field 0 means 2 entries in 6 bytes, field 7 means 256 in 768. The rest of the palette is
  // cleared, so a short local table leaves no colours of a larger global one behind it.
  const int entries = 2 << field;
  const uint16_t bytes = static_cast<uint16_t>(3 * entries);
  if (file_read(handle, image.palette.data(), bytes) != bytes) return false;
  std::fill(image.palette.begin() + bytes, image.palette.end(), 0);
  image.colors = entries;
  return true;
}

// What read_header learns: the shared reader's description of the image, plus the line order and
// LZW root size that only decode_pixels needs.
struct GifImage {
  ReaderImage image;
  bool interlaced = false;
  int root_size = 0;
};

// Header, tables, extensions and the first image descriptor, up to the root code size.
ErrorCode read_header(int handle, GifImage& gif) {
  ReaderImage& image = gif.image;
  GifScreenDescriptor screen;
  if (file_read(handle, &screen, sizeof screen) != sizeof screen || std::memcmp(screen.signature, "GIF", 3) != 0)
    return ERR_BAD_FORMAT;
  if ((screen.flags & 0x80) && !read_table(handle, screen.flags & 7, image)) return ERR_READ;
  uint8_t byte = 0;
  // A failed read becomes -1. After any extensions the next byte must be the comma that opens an
  // image descriptor, so a file that ends without an image gives ERR_READ.
  int next = file_read(handle, &byte, 1) == 1 ? byte : -1;
  if (next == '!') next = fileinfo_skip_gif_extensions(handle, next);
  if (next != ',') return ERR_READ;
  GifImageDescriptor d;
  if (file_read(handle, &d, sizeof d) != sizeof d) return ERR_READ;
  const int width = d.width, height = d.height;
  // The 16-bit fields can hold up to 65535, but sizes above 32767 are refused.
  if (width == 0 || height == 0 || width > INT16_MAX || height > INT16_MAX) return ERR_BAD_FORMAT;
  // A local table is read after the global one into the same palette and so replaces it.
  if ((d.flags & 0x80) && !read_table(handle, d.flags & 7, image)) return ERR_READ;
  if (image.colors == 0) {
    // No table: the indices are grey levels.
    for (int i = 0; i < 256 * 3; ++i) image.palette[i] = static_cast<uint8_t>(i / 3);
    image.colors = 256;
  }
  if (file_read(handle, &byte, 1) != 1) return ERR_READ;
  // At most 8 bits keeps each pixel index within one byte.
  if (byte < 2 || byte > 8) return ERR_BAD_FORMAT;
  gif.root_size = byte;
  gif.interlaced = d.flags & 0x40;
  image.width = width;
  image.height = height;
  image.bits_per_pixel = 8;
  image.origin = ORIGIN_BOTTOM_LEFT;
  image.color_order = COLOR_ORDER_RGB;
  image.format = FMT_GIF;
  return ERR_OK;
}

// Image lines in the order the file delivers them.
class LineOrder {
 public:
  // Pass 4 stands for plain top-to-bottom order. Interlaced files go through passes 0 to 3: with
  // 10 lines they deliver 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
  LineOrder(int height, bool interlaced) : height_(height), pass_(interlaced ? 0 : 4) {}
  int next() {
    static constexpr std::array<int, 4> kStart = {0, 4, 2, 1}, kStep = {8, 8, 4, 2};
    if (pass_ == 4) return line_ < height_ ? line_++ : -1;
    while (pass_ < 4) {
      if (!started_) {
        line_ = kStart[pass_];
        started_ = true;
      } else {
        line_ += kStep[pass_];
      }
      // A pass may hold no line at all, so the loop moves on until one fits: with 3 lines, pass 1
      // would start at 4 and is skipped, giving 0, 2, 1.
      if (line_ < height_) return line_;
      ++pass_;
      started_ = false;
    }
    return -1;
  }

 private:
  int height_;
  int pass_;
  int line_ = 0;
  bool started_ = false;
};

ErrorCode decode_pixels(ReaderLoad& load, const GifImage& gif) {
  BitMap& bm = load.bitmap;
  platform::HeapBuffer table(GIF_TABLE_BYTES), stack(GIF_CODE_STACK_BYTES);
  if (!table.ok() || !stack.ok()) return ERR_NO_MEMORY;
  std::span<GifLzwEntry> entries(reinterpret_cast<GifLzwEntry*>(table.data()), GIF_TABLE_BYTES / sizeof(GifLzwEntry));
  std::span<uint16_t> codes(reinterpret_cast<uint16_t*>(stack.data()), GIF_CODE_STACK_BYTES / sizeof(uint16_t));
  int extra[2] = {0, 0};
  // This first call, with 1, sets the decoder up; the calls with 0 below each deliver one index.
  // All of them must share the same tables and extra.
  if (gif_lzw_decode(load.handle, 1, gif.root_size, entries, codes, extra) != 0) return ERR_BAD_FORMAT;
  ReaderReadBuffer buffer;
  LineOrder order(bm.Height, gif.interlaced);
  bool ended = false;
  for (int y = order.next(); y >= 0; y = order.next()) {
    const int stored = bm.Height - 1 - y;
    uint8_t* row = reader_row(load, stored);
    if (row == nullptr) return ERR_NO_STORAGE;
    int i = 0;
    while (i < bm.Width && !ended) {
      const int value = gif_lzw_decode(load.handle, 0, gif.root_size, entries, codes, extra);
      // The end code is tested before negative values count as failures. Once it is seen no more
      // codes are read, and later rows are filled with 0, so a picture that ends early still
      // loads.
      if (value == GIF_END_OF_IMAGE) ended = true;
      else if (value < 0) return failure_code(value);
      else row[i++] = static_cast<uint8_t>(value);
    }
    // After an early end of image every remaining pixel is 0.
    std::fill(row + i, row + bm.Width, uint8_t{0});
    if (ErrorCode r = reader_put_row(load, stored, row); r != ERR_OK) return r;
  }
  return ERR_OK;
}

ErrorCode parse(ReaderLoad& load, const char* path) {
  GifImage gif;
  if (ErrorCode r = read_header(load.handle, gif); r != ERR_OK) return r;
  if (ErrorCode r = reader_prepare(load, path, gif.image); r != ERR_OK) return r;
  // Whether the image is file-backed is asked only once reader_prepare has run, and such a load is
  // refused before any pixel is decoded.
  if (reader_file_backed(load)) return ERR_UNSUITABLE;  // no row-by-row access into LZW data
  if (ErrorCode r = reader_begin_rows(load, static_cast<size_t>(gif.image.width)); r != ERR_OK) return r;
  if (ErrorCode r = decode_pixels(load, gif); r != ERR_OK) return r;
  return reader_finish(load);
}

}  // namespace

const ReaderFormat gif_reader = {parse, {}};  // LZW data is never read in place

SourceOpen gif_compress_source_open(const char* path, int* width, int* height, StorePrefs prefs, int orientation,
                                    uint8_t* grey) {
  // Every load error is reported as SOURCE_NOT_LOADED. The depth check is off in the next step
  // because read_header gives each GIF 8 bits per pixel.
  if (gif_load(path, compress_source_start(), LOAD_TO_BITMAP, prefs, 0, 0) != ERR_OK) return SOURCE_NOT_LOADED;
  return compress_source_loaded(width, height, orientation, grey, false);
}

void gif_empty_a() {}
void gif_empty_b() {}
void gif_empty_c() {}
