/*
 * Reads BMP files with OS/2 or Windows headers into the row steps shared by the readers, and opens
 * one as a source for compression. The headers and palette fill a BmpImage, from which
 * reader_prepare sets up the target. After that the rows either stay in the file, with their
 * offset and size noted for later reading, or are delivered one by one, plain or run-length
 * decoded. The header must be complete before the target is prepared, because size, depth and
 * origin come from it.
 */
#include "formats/bmp/bmp.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "core/errors.h"
#include "core/file_headers.h"
#include "core/file_io.h"
#include "formats/bmp/bmp_rle.h"
#include "formats/compress_source.h"
#include "formats/reader_contract.h"

namespace {

constexpr uint32_t kShortestWindowsInfo = 16;  // OS/2 2.x may stop after the depth

struct BmpImage {
  ReaderImage image;
  // Stays 0, meaning plain rows, for the OS/2 1.x header, from which no compression is taken.
  uint32_t compression = 0;
  uint32_t data_offset = 0;
  bool top_down = false;
  uint32_t row_bytes = 0;  // one padded file row
};

bool depth_read(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

// A run-length code is accepted only at its own depth; other non-zero codes are refused.
bool compression_read(uint32_t compression, int bits) {
  return compression == 0 || (compression == BMP_COMPRESSION_RLE8 && bits == 8) ||
         (compression == BMP_COMPRESSION_RLE4 && bits == 4);
}

// Palette entries (B, G, R and, outside OS/2 1.x, a fourth byte) at 14 + info size.
ErrorCode read_palette(int handle, uint32_t info_size, uint32_t colors_used, BmpImage& bmp) {
  ReaderImage& image = bmp.image;
  const int most = 1 << image.bits_per_pixel;
  // A count of 0 or one too large for the depth means the full table: 2, 16 or 256 entries. This
  // also keeps the read within raw.
  const int count =
      colors_used == 0 || colors_used > static_cast<uint32_t>(most) ? most : static_cast<int>(colors_used);
  const int entry = info_size == sizeof(BmpCoreHeader) ? 3 : 4;
  const int32_t at = static_cast<int32_t>(sizeof(BmpFileHeader) + info_size);
  // The seek is needed because a header longer than BmpInfoHeader was read only in part, leaving
  // the file position short of the palette.
  if (file_seek(handle, at, FILE_SEEK_START) != at) return ERR_SEEK;
  std::array<uint8_t, 256 * 4> raw{};
  const uint16_t bytes = static_cast<uint16_t>(count * entry);
  if (file_read(handle, raw.data(), bytes) != bytes) return ERR_READ;
  // Swaps the file's B, G, R into R, G, B: bytes 10, 20, 30 are stored as 30, 20, 10.
  for (int i = 0; i < count; ++i)
    for (int c = 0; c < 3; ++c) image.palette[i * 3 + c] = raw[i * entry + 2 - c];
  image.colors = count;
  // An offset into the headers or the palette cannot be where the pixels are.
  bmp.data_offset = std::max<uint32_t>(bmp.data_offset, static_cast<uint32_t>(at) + bytes);
  return ERR_OK;
}

ErrorCode read_header(int handle, BmpImage& bmp) {
  BmpFileHeader file;
  if (file_read(handle, &file, sizeof file) != sizeof file || file.magic[0] != 'B' || file.magic[1] != 'M')
    return ERR_BAD_FORMAT;
  bmp.data_offset = file.data_offset;
  // The info header's size says which of the two it is; a short one leaves its other fields 0.
  BmpInfoHeader info{};
  if (file_read(handle, &info.size, sizeof info.size) != sizeof info.size) return ERR_BAD_FORMAT;
  const uint32_t info_size = info.size;
  // The size field is already consumed, so the remaining fields are read in right behind it.
  uint8_t* const rest = reinterpret_cast<uint8_t*>(&info) + sizeof info.size;
  int32_t width, height;
  int bits;
  uint32_t colors_used = 0;
  if (info_size == sizeof(BmpCoreHeader)) {
    const uint16_t fields = sizeof(BmpCoreHeader) - sizeof info.size;
    if (file_read(handle, rest, fields) != fields) return ERR_BAD_FORMAT;
    const auto core = header_from<BmpCoreHeader>(reinterpret_cast<const uint8_t*>(&info));
    width = core.width;
    height = core.height;
    bits = core.bits;
  } else {
    // The upper limit keeps the offsets computed from the header size far from overflow.
    if (info_size < kShortestWindowsInfo || info_size > 0x10000) return ERR_BAD_FORMAT;
    // Reads no more than the record holds; the tail of a longer header is passed over by the later
    // seeks.
    const auto fields = static_cast<uint16_t>(std::min<uint32_t>(info_size, sizeof info) - sizeof info.size);
    if (file_read(handle, rest, fields) != fields) return ERR_BAD_FORMAT;
    width = info.width;
    height = info.height;
    bits = info.bits;
    bmp.compression = info.compression;
    colors_used = info.colors_used;
  }
  bmp.top_down = height < 0;
  // INT32_MIN has no positive counterpart, so it must be refused before std::abs.
  if (height == INT32_MIN) return ERR_BAD_FORMAT;
  height = std::abs(height);
  if (width < 1 || height < 1 || width > INT16_MAX || height > INT16_MAX || !depth_read(bits) ||
      !compression_read(bmp.compression, bits) || (bmp.top_down && bmp.compression != 0))
    return ERR_BAD_FORMAT;
  ReaderImage& image = bmp.image;
  image.width = width;
  image.height = height;
  image.bits_per_pixel = bits;
  image.origin = ORIGIN_TOP_LEFT;
  image.color_order = COLOR_ORDER_BGR;
  image.format = FMT_BMP;
  // Rows are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes, padded to 16; 33 pixels of 1
  // bit take 5, padded to 8.
  bmp.row_bytes = ((static_cast<uint32_t>(width) * bits + 7) / 8 + 3) & ~3u;
  if (bits <= 8) return read_palette(handle, info_size, colors_used, bmp);
  bmp.data_offset = std::max<uint32_t>(bmp.data_offset, sizeof(BmpFileHeader) + info_size);
  return ERR_OK;
}

ErrorCode decode_rows(ReaderLoad& load, const BmpImage& bmp) {
  BitMap& bm = load.bitmap;
  const int32_t at = static_cast<int32_t>(bmp.data_offset);
  // An offset above INT32_MAX turns negative in the cast and is refused as a failed seek.
  if (at < 0 || file_seek(load.handle, at, FILE_SEEK_START) != at) return ERR_SEEK;
  ReaderReadBuffer buffer;
  // One decoder state serves the whole image, so the rows are taken strictly in file order and
  // only their storage position varies.
  BmpRleState rle = bmp_rle_start(bm.BitsPerPixel, bm.Width);
  // Storage keeps the order Origin tells, whichever order the file holds.
  const bool same_order = ((bm.Origin & 2) != 0) == bmp.top_down;
  for (int i = 0; i < bm.Height; ++i) {
    // When the orders differ in a 100-line image, the first file row goes to position 99 and the
    // last to 0.
    const int stored = same_order ? i : bm.Height - 1 - i;
    uint8_t* row = reader_row(load, stored);
    if (row == nullptr) return ERR_NO_STORAGE;
    if (bmp.compression == 0) {
      if (!reader_read_exact(load.handle, row, bmp.row_bytes)) return ERR_READ;
    } else if (ErrorCode r = bmp_rle_decode_row(rle, load.handle, row); r != ERR_OK) {
      return r;
    }
    if (ErrorCode r = reader_put_row(load, stored, row); r != ERR_OK) return r;
  }
  return ERR_OK;
}

ErrorCode parse(ReaderLoad& load, const char* path) {
  const BitMap& bm = load.bitmap;
  BmpImage bmp;
  if (ErrorCode r = read_header(load.handle, bmp); r != ERR_OK) return r;
  // Rows left in the file are the file's rows: bottom line first unless top-down.
  const bool keep_in_file = (load.targets & LOAD_TO_BITMAP) && (load.prefs & STORE_FILE_BACKED);
  // Must precede reader_prepare, which is handed the origin with the rest of the image record.
  if (keep_in_file && !bmp.top_down) bmp.image.origin = ORIGIN_BOTTOM_LEFT;
  if (ErrorCode r = reader_prepare(load, path, bmp.image); r != ERR_OK) return r;
  if (reader_file_backed(load)) {
    // Palette images and compressed ones are not kept in the file; the caller has to load them
    // another way.
    if (bm.BitsPerPixel <= 8 || bmp.compression != 0) return ERR_UNSUITABLE;
    // The later file-backed reads get this state instead of parsing the header again.
    const BmpFileBackedState state{static_cast<uint16_t>(bmp.compression), static_cast<int32_t>(bmp.data_offset)};
    return reader_keep_in_file(load, bmp_reader.file_backed, &state, sizeof state,
                               static_cast<uint16_t>(bmp.row_bytes));
  }
  if (ErrorCode r = reader_begin_rows(load, bmp.row_bytes); r != ERR_OK) return r;
  if (ErrorCode r = decode_rows(load, bmp); r != ERR_OK) return r;
  return reader_finish(load);
}

}  // namespace

const ReaderFormat bmp_reader = {parse, {bmp_filebacked_begin, bmp_filebacked_read, bmp_filebacked_end}};

SourceOpen bmp_compress_source_open(const char* path, int* width, int* height, StorePrefs, int orientation,
                                    uint8_t* grey) {
  BitMap& source = compress_source_start();
  // The file-backed load comes first, leaving the pixels in the file. Images of 8 bits or fewer
  // and compressed ones are unsuitable for that, so a second load lets the reader choose the
  // storage.
  if (bmp_load(path, source, LOAD_TO_BITMAP, STORE_FILE_BACKED, 0, 0) != ERR_OK &&
      bmp_load(path, source, LOAD_TO_BITMAP, STORE_ANY, 0, 0) != ERR_OK)
    return SOURCE_NOT_LOADED;
  return compress_source_loaded(width, height, orientation, grey, true);
}
