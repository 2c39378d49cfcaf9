/*
 * Turns a TGA file into a bitmap. The parse step checks the header, reads the colour map or builds
 * a grey ramp, finds where the pixels start and describes the image to the shared reader code.
 * From there decode_rows delivers the pixels at once, or the image stays in the file and
 * tga_filebacked_read fetches them on request. Run-length rows go through the program-wide packet
 * decoder, plain rows come straight from the file.
 */
#include "formats/tga/tga.h"

#include <algorithm>
#include <array>

#include "core/byte_order.h"
#include "core/errors.h"
#include "core/file_format.h"
#include "core/file_headers.h"
#include "core/file_io.h"
#include "core/fileinfo.h"
#include "formats/compress_source.h"
#include "formats/reader_contract.h"
#include "formats/tga/tga_rle.h"
#include "platform/memory/heap_buffer.h"

namespace {

constexpr int kMaxSide = 32767;

// There is no upper limit here, so this relies on parse turning away unknown types.
bool run_length(const TgaHeader& h) { return h.image_type >= 9; }
bool colour_mapped(const TgaHeader& h) { return h.image_type == 1 || h.image_type == 9; }
bool grey(const TgaHeader& h) { return h.image_type == 3 || h.image_type == 11; }
// Rounds up to whole bytes: 15 bits give 22 / 8 = 2, the same as 16.
int bytes_for_bits(int bits) { return (bits + 7) / 8; }
// A map stored with pixels deeper than 8 bits counts as unused; parse still steps over its bytes.
bool map_used(const TgaHeader& h) { return h.map_type == 1 && h.map_length != 0 && h.bits <= 8; }

// Only the kinds the decoder can turn into a record; grey depths are
// checked before, as a type of their own.
bool decodable(const TgaHeader& h) {
  if (h.width < 1 || h.width > kMaxSide || h.height < 1 || h.height > kMaxSide) return false;
  if (colour_mapped(h)) {
    if (h.bits != 8) return false;
  } else if (!grey(h) && h.bits != 8 && h.bits != 15 && h.bits != 16 && h.bits != 24 && h.bits != 32) {
    return false;
  }
  if (map_used(h)) {
    uint8_t e = h.map_entry_bits;
    if (e != 15 && e != 16 && e != 24 && e != 32) return false;
  }
  return true;
}

// Grey and alpha pairs of a 16-bit grey file: the grey bytes.
void keep_grey(const uint8_t* pairs, uint8_t* grey_levels, uint32_t pixels) {
  for (uint32_t x = 0; x < pixels; ++x) grey_levels[x] = pairs[2 * x];
}

// Spreads 0 to 31 over 0 to 255, rounding down: 31 gives 255, 16 gives 4080 / 31 = 131.
uint8_t scale5(unsigned field) { return static_cast<uint8_t>(field * 255 / 31); }

// Entries lie blue first in the file and leave as red, green, blue. In a two-byte entry red is the
// highest 5-bit field and bit 15 is ignored: 0x7C00 gives 255, 0, 0. The fourth byte of a 32-bit
// entry is dropped.
void store_entry(const TgaHeader& h, const uint8_t* e, uint8_t* rgb) {
  if (h.map_entry_bits <= 16) {
    uint16_t w = read_le16(e);
    rgb[0] = scale5((w >> 10) & 31);
    rgb[1] = scale5((w >> 5) & 31);
    rgb[2] = scale5(w & 31);
  } else {
    rgb[0] = e[2];
    rgb[1] = e[1];
    rgb[2] = e[0];
  }
}

// Reads the entries that land in the 256-entry palette; the rest of a longer
// map is skipped with the seek to the pixel data.
bool read_colour_map(int handle, const TgaHeader& h, ReaderImage& image) {
  const int entry_bytes = bytes_for_bits(h.map_entry_bits);
  const int entries = std::min<int>(h.map_length, 256);
  // Four bytes is the widest entry decodable lets through, so 256 entries fit.
  std::array<uint8_t, 256 * 4> map{};
  const auto bytes = static_cast<uint16_t>(entries * entry_bytes);
  if (file_read(handle, map.data(), bytes) != bytes) return false;
  // Entries start at slot map_first, so both limits are needed: with map_first 250 and 16 entries,
  // only the first 6 are stored, in slots 250 to 255.
  for (int k = 0; k < entries && h.map_first + k <= 255; ++k)
    store_entry(h, map.data() + k * entry_bytes, image.palette.data() + 3 * (h.map_first + k));
  return true;
}

void make_grey_ramp(ReaderImage& image) {
  for (int i = 0; i < 256; ++i)
    image.palette[3 * i] = image.palette[3 * i + 1] = image.palette[3 * i + 2] = static_cast<uint8_t>(i);
  image.colors = 256;
}

// Reads every row with read_pixels, which fills a file row of pixels.
template <typename ReadPixels>
ErrorCode read_rows(ReaderLoad& load, const TgaHeader& h, int file_bytes_per_pixel, ReadPixels read_pixels) {
  const uint32_t width = h.width;
  // These rows have two bytes a pixel in the file but one in the record, so they need a buffer of
  // their own; other rows are read in place.
  const bool pairs = file_bytes_per_pixel == 2 && grey(h);
  platform::HeapBuffer file_row;
  if (pairs) {
    file_row = platform::HeapBuffer(size_t{width} * 2);
    if (!file_row.ok()) return ERR_NO_MEMORY;
  }
  for (int j = 0; j < h.height; ++j) {
    uint8_t* row = reader_row(load, j);
    if (!read_pixels(pairs ? file_row.data() : row)) return ERR_READ;
    if (pairs) keep_grey(file_row.data(), row, width);
    if (ErrorCode result = reader_put_row(load, j, row); result != ERR_OK) return result;
  }
  return reader_finish(load);
}

ErrorCode decode_rows(ReaderLoad& load, const TgaHeader& h, int file_bytes_per_pixel) {
  const uint32_t width = h.width;
  // Room for four bytes a pixel and 12 more: a width of 100 asks for 412.
  if (ErrorCode result = reader_begin_rows(load, 4 * (size_t{width} + 3)); result != ERR_OK) return result;
  if (run_length(h)) {
    if (!tga_rle_read_begin(load.handle, file_bytes_per_pixel)) return ERR_NO_MEMORY;
    // Declared only once the decoder has started; the destructor runs after read_rows has
    // returned, whatever its result, and gives the packet buffer back.
    struct End {
      ~End() { tga_rle_read_end(); }
    } end;
    return read_rows(load, h, file_bytes_per_pixel,
                     [&](uint8_t* pixels) { return tga_rle_read_pixels(pixels, width) == width; });
  }
  ReaderReadBuffer buffer;
  const size_t row_bytes = size_t{width} * file_bytes_per_pixel;
  return read_rows(load, h, file_bytes_per_pixel,
                   [&](uint8_t* pixels) { return reader_read_exact(load.handle, pixels, row_bytes); });
}

// Header, identification field and colour map follow each other in the file, so they are read in
// that order. The type is tested ahead of decodable so that a grey file of an unsupported depth
// gets ERR_TGA_TYPE, not ERR_BAD_FORMAT.
ErrorCode parse(ReaderLoad& load, const char* path) {
  TgaHeader h;
  if (file_read(load.handle, &h, sizeof h) != sizeof h) return ERR_READ;
  if (!fileinfo_is_tga(h)) return ERR_BAD_FORMAT;
  if (!fileinfo_tga_type_known(h)) return ERR_TGA_TYPE;
  if (!decodable(h)) return ERR_BAD_FORMAT;

  std::array<uint8_t, 255> id;
  if (file_read(load.handle, id.data(), h.id_length) != h.id_length) return ERR_READ;
  ReaderImage image;
  image.colors = std::min<int>(h.map_length, 256);
  if (map_used(h) && !read_colour_map(load.handle, h, image)) return ERR_READ;
  // Comes after the map is read, so a grey file that also carries a map ends up with the ramp.
  if (grey(h) || (!colour_mapped(h) && h.bits <= 8)) make_grey_ramp(image);

  // The map counts here whether it is used or not. With the 18-byte header, a 10-byte
  // identification and 256 entries of 24 bits, the pixels start at 18 + 10 + 768 = 796.
  const int32_t data_start = int32_t{sizeof h} + h.id_length +
                             (h.map_type == 1 ? int32_t{h.map_length} * bytes_for_bits(h.map_entry_bits) : 0);
  if (file_seek(load.handle, data_start, FILE_SEEK_START) != data_start) return ERR_READ;

  const int bytes_per_pixel = bytes_for_bits(h.bits);
  image.width = h.width;
  image.height = h.height;
  // Grey files load at 8 bits, 16-bit ones without their alpha; 15-bit files become 5-5-5 words.
  image.bits_per_pixel = fileinfo_tga_bits(h) == 8 ? 8 : bytes_per_pixel * 8;
  image.origin = static_cast<uint8_t>((h.descriptor >> 4) & 3);
  image.color_order = map_used(h) ? COLOR_ORDER_RGB : COLOR_ORDER_BGR;
  image.format = FMT_TGA;
  image.has_position = true;
  image.x = static_cast<int16_t>(h.x_origin);
  image.y = static_cast<int16_t>(h.y_origin);
  if (ErrorCode result = reader_prepare(load, path, image); result != ERR_OK) return result;

  if (reader_file_backed(load)) {
    const TgaFileBackedState state{{static_cast<uint16_t>(run_length(h) ? 1 : 0), data_start},
                                   static_cast<uint8_t>(image.bits_per_pixel == 8 ? bytes_per_pixel : 1)};
    return reader_keep_in_file(load, tga_reader.file_backed, &state, sizeof state,
                               static_cast<uint16_t>(h.width * image.bits_per_pixel / 8));
  }
  return decode_rows(load, h, bytes_per_pixel);
}

}  // namespace

const ReaderFormat tga_reader = {parse, {tga_filebacked_begin, tga_filebacked_read, tga_filebacked_end}};

// Position and count are in bytes of the image as loaded. Grey pairs take twice the room in the
// file, so position 100 is read from data_start + 200.
uint16_t tga_filebacked_read(int handle, int32_t position, uint8_t* buffer, uint16_t count, void* state) {
  auto* s = static_cast<TgaFileBackedState*>(state);
  if (s == nullptr) return 0;
  if (s->file_bytes_per_byte != 2) return reader_filebacked_read(handle, position, buffer, count, &s->rows);
  if (s->rows.compression != 0 || position < 0) return 0;
  if (!file_seek_to(handle, int64_t{s->rows.data_start} + 2 * int64_t{position})) return 0;
  std::array<uint8_t, 4096> pairs;
  uint16_t done = 0;
  while (done < count) {
    // At most 2048 grey bytes a turn, as their pairs fill the 4096-byte buffer.
    const auto want = static_cast<uint16_t>(std::min<uint32_t>(count - done, pairs.size() / 2));
    // Halving drops an odd last byte, so half a pair at the end of the file is not delivered.
    const uint16_t got = file_read(handle, pairs.data(), static_cast<uint16_t>(2 * want)) / 2;
    keep_grey(pairs.data(), buffer + done, got);
    done = static_cast<uint16_t>(done + got);
    if (got < want) break;
  }
  return done;
}

SourceOpen tga_compress_source_open(const char* path, int* width, int* height, StorePrefs prefs, int orientation,
                                    uint8_t* grey_out) {
  // A failed load comes out as SOURCE_NOT_LOADED whatever its code was.
  if (tga_load(path, compress_source_start(), LOAD_TO_BITMAP, prefs, 0, 0) != ERR_OK) return SOURCE_NOT_LOADED;
  return compress_source_loaded(width, height, orientation, grey_out, false);
}
