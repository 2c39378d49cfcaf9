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

namespace {

constexpr int kMaxSide = 32767;

bool run_length(const TgaHeader& h) { return h.image_type >= 9; }
bool colour_mapped(const TgaHeader& h) { return h.image_type == 1 || h.image_type == 9; }
bool grey(const TgaHeader& h) { return h.image_type == 3 || h.image_type == 11; }
int bytes_for_bits(int bits) { return (bits + 7) / 8; }
bool map_used(const TgaHeader& h) { return h.map_type == 1 && h.map_length != 0 && h.bits <= 8; }

// Only the kinds the decoder can turn into a record.
bool decodable(const TgaHeader& h) {
  if (h.width < 1 || h.width > kMaxSide || h.height < 1 || h.height > kMaxSide) return false;
  if (colour_mapped(h) || grey(h)) {
    if (h.bits != 8) return false;
  } else if (h.bits != 8 && h.bits != 15 && h.bits != 16 && h.bits != 24 && h.bits != 32) {
    return false;
  }
  if (map_used(h)) {
    uint8_t e = h.map_entry_bits;
    if (e != 15 && e != 16 && e != 24 && e != 32) return false;
  }
  return true;
}

uint8_t scale5(unsigned field) { return static_cast<uint8_t>(field * 255 / 31); }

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
  std::array<uint8_t, 256 * 4> map{};
  const auto bytes = static_cast<uint16_t>(entries * entry_bytes);
  if (file_read(handle, map.data(), bytes) != bytes) return false;
  for (int k = 0; k < entries && h.map_first + k <= 255; ++k)
    store_entry(h, map.data() + k * entry_bytes, image.palette.data() + 3 * (h.map_first + k));
  return true;
}

void make_grey_ramp(ReaderImage& image) {
  for (int i = 0; i < 256; ++i) image.palette[3 * i] = image.palette[3 * i + 1] = image.palette[3 * i + 2] =
      static_cast<uint8_t>(i);
  image.colors = 256;
}

ErrorCode decode_rows(ReaderLoad& load, const TgaHeader& h, int bytes_per_pixel) {
  const uint32_t width = h.width;
  const size_t row_bytes = size_t{width} * bytes_per_pixel;
  if (ErrorCode result = reader_begin_rows(load, 4 * (size_t{width} + 3)); result != ERR_OK) return result;
  if (run_length(h)) {
    if (!tga_rle_read_begin(load.handle, bytes_per_pixel)) return ERR_NO_MEMORY;
    struct End { ~End() { tga_rle_read_end(); } } end;
    for (int j = 0; j < h.height; ++j) {
      uint8_t* row = reader_row(load, j);
      if (tga_rle_read_pixels(row, width) != width) return ERR_READ;
      if (ErrorCode result = reader_put_row(load, j, row); result != ERR_OK) return result;
    }
  } else {
    ReaderReadBuffer buffer;
    for (int j = 0; j < h.height; ++j) {
      uint8_t* row = reader_row(load, j);
      if (!reader_read_exact(load.handle, row, row_bytes)) return ERR_READ;
      if (ErrorCode result = reader_put_row(load, j, row); result != ERR_OK) return result;
    }
  }
  return reader_finish(load);
}

ErrorCode parse(ReaderLoad& load, const char* path) {
  TgaHeader h;
  if (file_read(load.handle, &h, sizeof h) != sizeof h) return ERR_READ;
  if (!fileinfo_is_tga(h) || !decodable(h)) return ERR_BAD_FORMAT;

  std::array<uint8_t, 255> id;
  if (file_read(load.handle, id.data(), h.id_length) != h.id_length) return ERR_READ;
  ReaderImage image;
  image.colors = std::min<int>(h.map_length, 256);
  if (map_used(h) && !read_colour_map(load.handle, h, image)) return ERR_READ;
  if (grey(h) || (!colour_mapped(h) && h.bits <= 8)) make_grey_ramp(image);

  const int32_t data_start = int32_t{sizeof h} + h.id_length +
                             (h.map_type == 1 ? int32_t{h.map_length} * bytes_for_bits(h.map_entry_bits) : 0);
  if (file_seek(load.handle, data_start, FILE_SEEK_START) != data_start) return ERR_READ;

  const int bytes_per_pixel = bytes_for_bits(h.bits);
  image.width = h.width;
  image.height = h.height;
  image.bits_per_pixel = bytes_per_pixel * 8;  // 15-bit files become 5-5-5 words
  image.origin = static_cast<uint8_t>((h.descriptor >> 4) & 3);
  image.color_order = map_used(h) ? COLOR_ORDER_RGB : COLOR_ORDER_BGR;
  image.format = FMT_TGA;
  image.has_position = true;
  image.x = static_cast<int16_t>(h.x_origin);
  image.y = static_cast<int16_t>(h.y_origin);
  if (ErrorCode result = reader_prepare(load, path, image); result != ERR_OK) return result;

  if (reader_file_backed(load)) {
    const TgaFileBackedState state{static_cast<uint16_t>(run_length(h) ? 1 : 0), data_start};
    return reader_keep_in_file(load, tga_reader.file_backed, &state, sizeof state,
                               static_cast<uint16_t>(h.width * bytes_per_pixel));
  }
  return decode_rows(load, h, bytes_per_pixel);
}

}  // namespace

const ReaderFormat tga_reader = {parse, {tga_filebacked_begin, tga_filebacked_read, tga_filebacked_end}};

SourceOpen tga_compress_source_open(const char* path, int* width, int* height, StorePrefs prefs, int orientation,
                                    uint8_t* grey_out) {
  if (tga_load(path, compress_source_start(), LOAD_TO_BITMAP, prefs, 0, 0) != ERR_OK) return SOURCE_NOT_LOADED;
  return compress_source_loaded(width, height, orientation, grey_out, false);
}
