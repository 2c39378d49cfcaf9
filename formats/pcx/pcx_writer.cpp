/*
 * Writes PCX files in two ways. pcx_save takes a whole record: save reduces or indexes it to the
 * file's depth, writes the header, lets write_rows convert and code the rows from the top down,
 * and ends an 8-bit file with its palette. The pcx_writer24_ functions take rows from the caller
 * instead and keep their width and buffers in globals, so one such file can be written at a time,
 * in the order open, rows, close. Both ways share make_header, pcx_plane_bytes and put_line.
 */
#include "formats/pcx/pcx_writer.h"

#include <algorithm>
#include <array>

#include "core/errors.h"
#include "core/file_headers.h"
#include "core/file_io.h"
#include "core/line_convert.h"
#include "core/storage.h"
#include "formats/indexed_output.h"
#include "formats/pcx/pcx_rle.h"
#include "formats/writer_source.h"
#include "platform/memory/heap_buffer.h"

// Set by pcx_writer24_open and read for every row, since pcx_writer24_write_rows is not told the
// width.
uint16_t pcx_writer24_width = 0;

namespace {

using Palette16 = std::array<uint8_t, 48>;  // R, G, B

// Fields not set here stay 0, the window's left and top edges among them. The right and bottom
// edges are inclusive: a width of 640 gives x_max 639. A 24-bit file is described as 3 planes of 8
// bits.
PcxHeader make_header(int width, int height, int bits, const Palette16& palette16) {
  PcxHeader h{};
  h.manufacturer = 10;
  h.version = 5;
  h.encoding = 1;
  h.bits_per_plane = static_cast<uint8_t>(bits == 24 ? 8 : bits);
  h.x_max = static_cast<uint16_t>(width - 1);
  h.y_max = static_cast<uint16_t>(height - 1);
  std::copy(palette16.begin(), palette16.end(), h.palette16);
  h.planes = bits == 24 ? 3 : 1;
  h.bytes_per_line = pcx_plane_bytes(width, bits);
  h.palette_info = 1;
  return h;
}

// A short write counts as a failure. count has to fit 16 bits, as it is narrowed for file_write.
ErrorCode write_all(int handle, const uint8_t* data, size_t count) {
  return file_write(handle, data, static_cast<uint16_t>(count)) == count ? ERR_OK : ERR_WRITE;
}

// Codes one line of plane_bytes and writes it.
ErrorCode put_line(int handle, const uint8_t* line, uint16_t plane_bytes, uint8_t* coded) {
  // The line is coded while the arguments are worked out, so coded is filled before write_all
  // runs. It needs twice plane_bytes, for a line in which every byte takes a count.
  return write_all(handle, coded, pcx_rle_encode_line(line, coded, plane_bytes));
}

// A stored row as R, G, B bytes.
void row_to_rgb(const BitMap& bm, uint8_t* row, uint8_t* rgb) {
  // The row is converted in place, so its buffer must have room for the converted pixels and not
  // just the stored ones. Up to 8 bits the indices are first spread to a byte each and then looked
  // up in the palette.
  const int w = bm.Width;
  if (bm.BitsPerPixel <= 8) {
    line_convert_depth(row, 8, bm.BitsPerPixel, static_cast<uint32_t>(w));
    for (int x = 0; x < w; ++x) std::copy_n(bm.Palette.begin() + row[x] * 3, 3, rgb + x * 3);
    return;
  }
  line_convert_pixel_size(row, static_cast<uint32_t>(w), bm.BitsPerPixel / 8, 3);
  for (int x = 0; x < w; ++x) {
    const uint8_t* p = row + x * 3;
    const bool bgr = bm.ColorOrder == COLOR_ORDER_BGR;
    rgb[x * 3] = bgr ? p[2] : p[0];
    rgb[x * 3 + 1] = p[1];
    rgb[x * 3 + 2] = bgr ? p[0] : p[2];
  }
}

// Three planes of plane_bytes (the pad byte 0) from R, G, B pixels, coded and written.
ErrorCode put_planes(int handle, const uint8_t* rgb, int width, uint8_t* planes, uint16_t plane_bytes, uint8_t* coded) {
  for (int c = 0; c < 3; ++c) {
    uint8_t* plane = planes + c * plane_bytes;
    // Only width bytes are set. The pad byte of an odd width keeps the 0 it got when the caller
    // cleared the buffer.
    for (int x = 0; x < width; ++x) plane[x] = rgb[x * 3 + c];
    if (ErrorCode r = put_line(handle, plane, plane_bytes, coded); r != ERR_OK) return r;
  }
  return ERR_OK;
}

// What write_rows reads from: record for 8- and 24-bit files, the source inside indexed for 1- and
// 4-bit ones.
struct RowSource {
  BitMap* record;
  IndexedOutput indexed;  // 1- and 4-bit files
};

ErrorCode write_rows(int handle, RowSource& src, int bits) {
  BitMap& bm = bits <= 4 ? *src.indexed.source : *src.record;
  const size_t width = static_cast<size_t>(bm.Width);
  const uint16_t plane_bytes = pcx_plane_bytes(bm.Width, bits);
  // Room for the stored row or for 4 bytes a pixel, whichever is larger, because the conversions
  // below work in place.
  platform::HeapBuffer row(std::max<size_t>(bm.BytesPerLine, 4 * width) + 4);
  platform::HeapBuffer rgb(3 * width + 4), planes(3 * size_t{plane_bytes} + 2), coded(2 * (size_t{plane_bytes} + 2));
  if (!row.ok() || !rgb.ok() || !planes.ok() || !coded.ok()) return ERR_NO_MEMORY;
  planes.zero();
  const bool top_first = bm.Origin == ORIGIN_TOP_LEFT || bm.Origin == ORIGIN_TOP_RIGHT;
  for (int i = 0; i < bm.Height; ++i) {
    const int stored = top_first ? i : bm.Height - 1 - i;
    row.zero();
    // A negative result is an error code, not a byte count.
    int got = bitmap_get_row(bm, row.data(), stored, bm.BytesPerLine);
    if (got < 0) return failure_code(got);
    ErrorCode result;
    if (bits == 24) {
      row_to_rgb(bm, row.data(), rgb.data());
      result = put_planes(handle, rgb.data(), bm.Width, planes.data(), plane_bytes, coded.data());
    } else {
      if (bits == 8) line_convert_depth(row.data(), 8, bm.BitsPerPixel, static_cast<uint32_t>(width));
      else indexed_output_row(src.indexed, row.data());
      // The pad byte of an odd line is 0.
      std::fill(row.data() + (width * bits + 7) / 8, row.data() + plane_bytes, 0);
      result = put_line(handle, row.data(), plane_bytes, coded.data());
    }
    if (result != ERR_OK) return result;
  }
  return ERR_OK;
}

// The header's 16 colours: the file's own at 1 and 4 bits; a 1-bit record
// is told as black and white at every greater depth.
Palette16 header_palette(const RowSource& src, int bits) {
  // Starts as 48 zeros, which is what an 8- or 24-bit file gets unless the record is 1-bit. Bytes
  // 3 to 5 are entry 1, so white goes there and entry 0 stays black.
  Palette16 palette{};
  if (bits > 1 && src.record->BitsPerPixel == 1) std::fill_n(palette.begin() + 3, 3, 255);
  else if (bits <= 4) std::copy_n(src.indexed.palette.begin(), palette.size(), palette.begin());
  return palette;
}

// Order matters: the reduction comes before src takes the record's address, and the indexed
// palette must exist before the header that holds it is made. source has to live until the rows
// are written, as src points into it.
ErrorCode save(int handle, BitMap& bm, int bits) {
  WriterSource source(bm);
  // Depths up to 8 bits already have indices. A 4-bit file gets its colours from indexed_output_16
  // instead, and a 24-bit file needs no palette.
  if ((bits == 1 || bits == 8) && bm.BitsPerPixel > 8) {
    if (ErrorCode r = source.reduce(); r != ERR_OK) return r;
  }
  RowSource src{&source.record(), {}};
  if (bits == 4) {
    if (ErrorCode r = indexed_output_16(src.indexed, source.record(), 17); r != ERR_OK) return r;
  } else if (bits == 1) {
    indexed_output_2(src.indexed, *src.record);
  }
  const PcxHeader header = make_header(bm.Width, bm.Height, bits, header_palette(src, bits));
  if (ErrorCode r = write_all(handle, reinterpret_cast<const uint8_t*>(&header), sizeof header); r != ERR_OK) return r;
  if (ErrorCode r = write_rows(handle, src, bits); r != ERR_OK) return r;
  // The header has room for 16 colours only, so the 256-colour palette follows the rows, after a
  // marker byte. It must be the last thing written, because readers look for it from the end of
  // the file.
  if (bits != 8) return ERR_OK;
  const uint8_t marker = 0x0C;
  if (ErrorCode r = write_all(handle, &marker, 1); r != ERR_OK) return r;
  return write_all(handle, src.record->Palette.data(), src.record->Palette.size());
}

// The three-plane writer's buffers.
platform::HeapBuffer pcx_writer24_planes;
// One coded line, sized for the worst case of two bytes for each plane byte.
platform::HeapBuffer pcx_writer24_encoded;

}  // namespace

// At 24 bits this is one of the three planes, not the whole line. Examples: 17 pixels at 1 bit
// need 3 bytes, raised to 4; 5 pixels at 4 bits also need 3 and get 4. A negative width counts as
// 0.
uint16_t pcx_plane_bytes(int width, int bits) {
  const uint32_t w = static_cast<uint32_t>(std::max(width, 0));
  const uint32_t bytes = bits == 1 ? (w + 7) / 8 : bits == 4 ? (w + 1) / 2 : w;
  return static_cast<uint16_t>((bytes + 1) & ~1u);
}

ErrorCode pcx_save(const char* path, BitMap& bm, int bits) {
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return ERR_UNSUPPORTED;
  if (path == nullptr) return ERR_NO_NAME;
  int handle = file_open_output(path, FILE_CREATE_READ_WRITE, FILE_PERM_READ_WRITE);
  if (handle <= 0) return ERR_CREATE;
  // save runs to its end first, and its code is passed to file_commit_result while the handle is
  // still open. The close has to come after that.
  ErrorCode result = file_commit_result(handle, save(handle, bm, bits));
  file_close(handle);
  return result;
}

ErrorCode pcx_write_header(int handle, int width, int height, int bits, const uint8_t* palette) {
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return ERR_UNSUPPORTED;
  Palette16 palette16{};
  // At 1 bit the palette only acts as a switch and its bytes are not read. At 4 bits 48 bytes are
  // read from it.
  if (palette && bits == 1) std::fill(palette16.begin() + 3, palette16.begin() + 6, 255);
  if (palette && bits == 4) std::copy_n(palette, 48, palette16.begin());
  const PcxHeader header = make_header(width, height, bits, palette16);
  return write_all(handle, reinterpret_cast<const uint8_t*>(&header), sizeof header);
}

int pcx_writer24_open(const char* path, int width, int height, int bits, const uint8_t* palette) {
  if (path == nullptr) return ERR_NO_NAME;
  pcx_writer24_width = static_cast<uint16_t>(width);
  int handle = file_open_output(path, FILE_CREATE_READ_WRITE, FILE_PERM_READ_WRITE);
  if (handle <= 0) return ERR_CREATE;
  if (pcx_write_header(handle, width, height, bits, palette) != ERR_OK) {
    file_close(handle);
    return ERR_WRITE;
  }
  const uint16_t plane_bytes = pcx_plane_bytes(width, 24);
  pcx_writer24_planes = platform::HeapBuffer(3 * size_t{plane_bytes} + 2);
  pcx_writer24_encoded = platform::HeapBuffer(2 * (size_t{plane_bytes} + 2));
  if (!pcx_writer24_planes.ok() || !pcx_writer24_encoded.ok()) {
    // Closes the file and also gives back whichever of the two buffers was obtained.
    pcx_writer24_close(handle);
    return ERR_NO_MEMORY;
  }
  // Clears the pad bytes once for the whole file; the row loop writes just the pixels and leaves
  // them 0.
  pcx_writer24_planes.zero();
  return handle;
}

ErrorCode pcx_writer24_write_rows(int handle, const uint8_t* rows, int count) {
  const int width = pcx_writer24_width;
  const uint16_t plane_bytes = pcx_plane_bytes(width, 24);
  std::array<uint8_t, 3> order = {2, 1, 0};  // B, G, R pixels give the R, G, B planes
  for (int r = 0; r < count; ++r) {
    // Rows are packed at 3 x width bytes with no padding between them: at width 5, row 2 starts at
    // byte 30.
    const uint8_t* row = rows + size_t{3} * width * r;
    for (int c = 0; c < 3; ++c) {
      uint8_t* plane = pcx_writer24_planes.data() + c * plane_bytes;
      for (int x = 0; x < width; ++x) plane[x] = row[x * 3 + order[c]];
      if (put_line(handle, plane, plane_bytes, pcx_writer24_encoded.data()) != ERR_OK) return ERR_WRITE;
    }
  }
  return ERR_OK;
}

void pcx_writer24_close(int handle) {
  file_close(handle);
  // Replacing the buffers with empty ones ends their use, so no rows can be written until the next
  // open.
  pcx_writer24_planes = platform::HeapBuffer();
  pcx_writer24_encoded = platform::HeapBuffer();
}
