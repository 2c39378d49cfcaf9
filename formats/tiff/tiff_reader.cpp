/*
 * Loads the first image of a TIFF file into a BitMap and serves uncompressed images that stay in
 * their file. Parsing reads the header and directory, settles what the samples mean, turns away
 * layouts the strip decoder cannot produce, builds the palette, and then either decodes row by row
 * or hands the strip tables to a file-backed record. That record's read callback later maps image
 * positions to strip offsets, and its end callback frees the tables. The compression-source opener
 * uses the same loader and falls back to a second, decoded load when the strips are compressed.
 */
#include "formats/tiff/tiff_reader.h"

#include <algorithm>

#include "core/errors.h"
#include "core/file_format.h"
#include "core/file_io.h"
#include "core/tiff_directory.h"
#include "formats/compress_source.h"
#include "formats/reader_contract.h"
#include "formats/tiff/tiff_strips.h"
#include "platform/memory/heap.h"
#include "platform/memory/heap_buffer.h"

namespace {

constexpr int kMaxSide = 32767;

// The directory's strip tables, freed on every way out unless handed on.
struct IfdOwner {
  TiffIfdInfo info{};
  ~IfdOwner() { tif_free_strip_tables(&info); }
};

// A colour map gives single samples their colours whatever the tag says.
// Without either, TIFF gives no default: choose what the samples most likely mean.
uint16_t photometric_of(const TiffIfdInfo& info) {
  if (info.color_map_entries != 0 && info.samples_per_pixel == 1) return TIFF_PALETTE;
  if (info.has_photometric) return info.photometric;
  if (info.samples_per_pixel == 3) return TIFF_RGB;
  return info.compression == TIF_COMPRESSION_CCITT_RLE ? TIFF_WHITE_IS_ZERO : TIFF_BLACK_IS_ZERO;
}

bool samples_renderable(const TiffIfdInfo& info, uint16_t photometric) {
  const uint16_t spp = info.samples_per_pixel, bits = info.sample_bits;
  // The two sizes must agree, as 3 samples of 8 bits and 24 bits per pixel do, because row lengths
  // are computed from bits_per_pixel alone.
  if (info.bits_per_pixel != static_cast<int32_t>(spp) * bits) return false;
  if (spp == 3) return bits == 8 && photometric == TIFF_RGB;
  if (spp != 1 || (bits != 1 && bits != 4 && bits != 8)) return false;
  if (photometric == TIFF_PALETTE) return info.color_map_entries != 0;
  return photometric == TIFF_WHITE_IS_ZERO || photometric == TIFF_BLACK_IS_ZERO;
}

// Only what the strips can be decoded into.
bool renderable(const TiffIfdInfo& info, uint16_t photometric) {
  if (!info.has_width || !info.has_height || info.width > kMaxSide || info.height > kMaxSide) return false;
  if (info.tiled || (info.planar_configuration == 2 && info.samples_per_pixel > 1)) return false;
  if (info.fill_order == 2 || info.sample_format != 1) return false;
  if (info.strip_offsets_count == 0) return false;
  if (info.strip_byte_counts_count != 0 && info.strip_byte_counts_count != info.strip_offsets_count) return false;
  // Without byte counts only an uncompressed file may have several strips.
  if (info.strip_byte_counts_count == 0 && info.compression != TIF_COMPRESSION_NONE && info.strip_offsets_count > 1)
    return false;
  if (info.compression == TIF_COMPRESSION_CCITT_RLE && info.bits_per_pixel != 1) return false;
  return samples_renderable(info, photometric);
}

// Entry i takes the high bytes of values i, e + i and 2e + i.
ErrorCode read_color_map(int handle, const TiffIfdInfo& info, uint8_t byte_order, ReaderImage& image) {
  const uint32_t e = info.color_map_entries, values = 3 * e;
  const int32_t length = file_length(handle);
  if (info.color_map_offset > INT32_MAX || file_seek(handle, static_cast<int32_t>(info.color_map_offset),
                                                     FILE_SEEK_START) != static_cast<int32_t>(info.color_map_offset))
    return ERR_SEEK;
  // Checking against the file length before allocating keeps a false entry count from asking for
  // memory the file could not fill.
  if (length < 0 || uint64_t{info.color_map_offset} + 2 * values > static_cast<uint64_t>(length)) return ERR_READ;
  platform::HeapBuffer map(2 * values);
  if (!map.ok()) return ERR_NO_MEMORY;
  // file_read takes a 16-bit count, so a large map is read in pieces of at most 32768 bytes.
  for (uint32_t done = 0; done < map.size();) {
    const auto piece = static_cast<uint16_t>(std::min<size_t>(map.size() - done, 32768));
    if (file_read(handle, map.data() + done, piece) != piece) return ERR_READ;
    done += piece;
  }
  // Map values have 16 bits, and the high byte comes first in 'M' files. With e = 16, the green of
  // entry 2 is value 18, so its high byte is byte 36 there and byte 37 otherwise.
  const int high = byte_order == 'M' ? 0 : 1;
  // Entries past 256 are dropped, but e stays the distance between the red, green and blue parts.
  const uint32_t used = std::min<uint32_t>(e, 256);
  for (uint32_t i = 0; i < used; ++i)
    for (uint32_t c = 0; c < 3; ++c) image.palette[3 * i + c] = map.data()[2 * (c * e + i) + high];
  image.colors = static_cast<int>(used);
  return ERR_OK;
}

void grey_palette(int bits, bool white_is_zero, ReaderImage& image) {
  const int n = 1 << bits;
  for (int i = 0; i < n; ++i) {
    // Four-bit levels sit in the middle of their 16-wide steps: 8, 24 and so on up to 248.
    // Inverted, sample 0 becomes 247 and sample 15 becomes 7.
    int level = bits == 1 ? 255 * i : bits == 4 ? 8 + 16 * i : i;
    if (white_is_zero) level = 255 - level;
    image.palette[3 * i] = image.palette[3 * i + 1] = image.palette[3 * i + 2] = static_cast<uint8_t>(level);
  }
  image.colors = n;
}

ErrorCode describe(int handle, const TiffIfdInfo& info, uint8_t byte_order, uint16_t photometric, ReaderImage& image) {
  image.width = info.width;
  image.height = info.height;
  image.bits_per_pixel = info.bits_per_pixel;
  image.origin = info.orientation_code;
  image.color_order = COLOR_ORDER_RGB;
  image.format = FMT_TIF;
  if (photometric == TIFF_PALETTE) return read_color_map(handle, info, byte_order, image);
  if (photometric != TIFF_RGB) grey_palette(info.bits_per_pixel, photometric == TIFF_WHITE_IS_ZERO, image);
  return ERR_OK;
}

ErrorCode keep_in_file(ReaderLoad& load, IfdOwner& ifd) {
  TiffIfdInfo& info = ifd.info;
  const int32_t position = file_seek(load.handle, 0, FILE_SEEK_CURRENT);
  const TifFileBackedState state{info.compression,
                                 static_cast<uint32_t>(std::max(position, 0)),
                                 info.strip_offsets,
                                 info.strip_byte_counts,
                                 info.strip_offsets_count,
                                 tif_rows_per_strip(info),
                                 tif_file_bytes_per_line(info)};
  const ErrorCode result =
      reader_keep_in_file(load, tif_reader.file_backed, &state, sizeof state, static_cast<uint16_t>(state.line_bytes));
  // Clearing both pointers stops the IfdOwner destructor from freeing tables the record now uses.
  // On failure they stay set, and the destructor frees them.
  if (result == ERR_OK) info.strip_offsets = info.strip_byte_counts = nullptr;  // the record's now
  return result;
}

ErrorCode read_rows(ReaderLoad& load, const TiffIfdInfo& info) {
  TiffStripReader strips;
  if (ErrorCode result = tif_strips_begin(strips, load.handle, info); result != ERR_OK) return result;
  // Four bytes a pixel plus 16 covers the widest file row, which has 3 bytes a pixel: width 100
  // gets 416 bytes for 300.
  if (ErrorCode result = reader_begin_rows(load, 4 * (size_t{info.width} + 4)); result != ERR_OK) return result;
  for (int j = 0; j < info.height; ++j) {
    uint8_t* row = reader_row(load, j);
    tif_strips_read_row(strips, static_cast<uint32_t>(j), row);
    if (ErrorCode result = reader_put_row(load, j, row); result != ERR_OK) return result;
  }
  return reader_finish(load);
}

bool known_compression(uint16_t c) {
  return c == TIF_COMPRESSION_NONE || c == TIF_COMPRESSION_CCITT_RLE || c == TIF_COMPRESSION_LZW ||
         c == TIF_COMPRESSION_PACKBITS;
}

ErrorCode parse(ReaderLoad& load, const char* path) {
  BitMap& bm = load.bitmap;
  TiffHeader header{};
  if (!tif_read_header(load.handle, &header)) return ERR_BAD_FORMAT;
  if (file_seek(load.handle, 0, FILE_SEEK_CURRENT) < 0) return ERR_SEEK;
  IfdOwner ifd;
  if (!tif_read_ifd(load.handle, &header, &ifd.info)) return ERR_BAD_FORMAT;
  const TiffIfdInfo& info = ifd.info;
  const uint16_t photometric = photometric_of(info);
  if (!renderable(info, photometric)) return ERR_BAD_FORMAT;
  ReaderImage image;
  if (ErrorCode result = describe(load.handle, info, header.byte_order, photometric, image); result != ERR_OK)
    return result;
  if (ErrorCode result = reader_prepare(load, path, image); result != ERR_OK) return result;
  // A colour-mapped image does not count as grey here, even if its map holds nothing but greys.
  if (photometric == TIFF_PALETTE) bm.Flags &= static_cast<uint16_t>(~BMF_GREY);
  // The file-backed branch does not pass through tif_strips_begin, which makes the same test, so
  // unknown compressions must be stopped here.
  if (!known_compression(info.compression)) return ERR_TIF_COMPRESSION;
  // Compressed images can take this branch too; their record then delivers no bytes through
  // tif_filebacked_read.
  if (reader_file_backed(load)) return keep_in_file(load, ifd);
  return read_rows(load, info);
}

// Strip k's offset for row, or 0 past the table.
uint32_t row_position(const TifFileBackedState& s, uint32_t row) {
  const uint32_t k = row / s.rows_per_strip;
  if (k >= s.strip_count || s.strip_offsets[k] == 0) return 0;
  // With 8 rows a strip and 100 bytes a line, row 19 lies in strip 2, 300 bytes in.
  const uint64_t at = uint64_t{s.strip_offsets[k]} + uint64_t{row % s.rows_per_strip} * s.line_bytes;
  return at > INT32_MAX ? 0 : static_cast<uint32_t>(at);
}

}  // namespace

const ReaderFormat tif_reader = {parse, {tif_filebacked_begin, tif_filebacked_read, tif_filebacked_end}};

SourceOpen tif_compress_source_open(const char* path, int* width, int* height, StorePrefs, int, uint8_t* grey_out) {
  BitMap& source = compress_source_start();
  if (tif_load(path, source, LOAD_TO_BITMAP, STORE_FILE_BACKED, 0, 0) != ERR_OK) return SOURCE_NOT_LOADED;
  const auto* state = static_cast<const TifFileBackedState*>(source.ProcData);
  // The state is looked at only when the flag says the record is file-backed. That record is freed
  // before the second load fills the same BitMap.
  if ((source.Flags & BMF_FILE_BACKED) && state->compression != TIF_COMPRESSION_NONE) {
    // Compressed strips cannot be read in place.
    bitmap_free(source);
    if (tif_load(path, source, LOAD_TO_BITMAP, STORE_ANY, 0, 0) != ERR_OK) return SOURCE_NOT_LOADED;
  }
  return compress_source_loaded(width, height, 0, grey_out, true);
}

uint16_t tif_filebacked_read(int handle, int32_t position, uint8_t* buffer, uint16_t count, void* proc_data) {
  const auto& s = *static_cast<const TifFileBackedState*>(proc_data);
  if (s.compression != TIF_COMPRESSION_NONE || position < 0 || s.line_bytes == 0) return 0;
  uint32_t done = 0;
  // With 100 bytes a line, position 250 and count 200 start at row 2, column 50, and are read as
  // pieces of 50, 100 and 50.
  uint32_t row = static_cast<uint32_t>(position) / s.line_bytes,
           column = static_cast<uint32_t>(position) % s.line_bytes;
  // Each turn reads at most one line, because the next row may lie in a strip elsewhere in the
  // file.
  while (done < count) {
    const uint64_t at = uint64_t{row_position(s, row)} + column;
    // at equals column exactly when row_position gave 0, meaning no usable position; the bytes
    // read so far are still returned.
    if (at == column || !file_seek_to(handle, static_cast<int64_t>(at))) break;
    const auto piece = static_cast<uint16_t>(std::min<uint32_t>(count - done, s.line_bytes - column));
    const uint16_t got = file_read(handle, buffer + done, piece);
    done += got;
    if (got < piece) break;
    ++row;
    column = 0;
  }
  return static_cast<uint16_t>(done);
}

void tif_filebacked_end(int handle, void* proc_data) {
  auto& s = *static_cast<TifFileBackedState*>(proc_data);
  // The state must outlive this call, as the table pointers are taken from it afterwards.
  reader_filebacked_end(handle, proc_data);
  platform::heap_free(s.strip_offsets);
  platform::heap_free(s.strip_byte_counts);
  s.strip_offsets = s.strip_byte_counts = nullptr;
}
