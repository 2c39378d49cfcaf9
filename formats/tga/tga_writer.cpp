/*
 * Writes a bitmap as a TGA file: header, colour map for 8 bits, then the rows one at a time. An
 * image too deep for 8 bits is reduced before the header is made, so that header, map and rows
 * describe the same record. Each stored row is read, widened to 8-bit indices if it is narrower,
 * and converted to the file's pixel layout.
 */
#include "formats/tga/tga_writer.h"

#include <array>
#include <cstring>

#include "core/byte_order.h"
#include "core/color_key.h"
#include "core/errors.h"
#include "core/file_headers.h"
#include "core/file_io.h"
#include "core/line_convert.h"
#include "formats/tga/tga.h"
#include "formats/tga/tga_header.h"
#include "formats/writer_source.h"
#include "platform/memory/heap_buffer.h"

namespace {

// Closes the file on each return of tga_save after a successful open; on the last one that comes
// after file_commit_result.
struct FileCloser {
  int handle;
  ~FileCloser() { file_close(handle); }
};

// The descriptor stays 0, which means a bottom left origin in TGA, so write_rows has to deliver
// the bottom line first.
TgaHeader make_header(const BitMap& bm, int bits) {
  const bool mapped = bits == 8;
  const TgaColourMap map = mapped ? TgaColourMap{1, 0, 256, 24} : TgaColourMap{};
  return tga_make_header({.width = static_cast<uint16_t>(bm.Width),
                          .height = static_cast<uint16_t>(bm.Height),
                          .bits = static_cast<uint8_t>(bits),
                          .map = map});
}

// Two-byte pixels keep the top five bits of each channel and leave bit 15 clear: r 255, g 128, b 8
// give 31 << 10 | 16 << 5 | 1 = 0x7E01.
void emit(uint8_t* out, int bits, int r, int g, int b) {
  if (bits == 16) {
    write_le16(out, static_cast<unsigned>(b >> 3 | (g >> 3) << 5 | (r >> 3) << 10));
    return;
  }
  out[0] = static_cast<uint8_t>(b);
  out[1] = static_cast<uint8_t>(g);
  out[2] = static_cast<uint8_t>(r);
  if (bits == 32) out[3] = 0;
}

// One stored row (8-bit indices once expanded) as the file's pixels.
void convert_row(const BitMap& bm, const uint8_t* in, uint8_t* out, int bits) {
  const uint32_t width = static_cast<uint32_t>(bm.Width);
  const int depth = bm.BitsPerPixel <= 8 ? 8 : bm.BitsPerPixel;
  const int out_bytes = bits / 8;
  const bool rgb = bm.ColorOrder == COLOR_ORDER_RGB;
  if (depth == 8 && bits == 8) {
    // The indices go out unchanged because the colour map in the file keeps the palette's order.
    std::memcpy(out, in, width);
  } else if (depth == 8) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* e = bm.Palette.data() + 3 * in[x];
      emit(out + x * out_bytes, bits, e[0], e[1], e[2]);
    }
  } else if (depth == 16 && bits == 16) {
    // TGA keeps blue in the low field; bit 15 goes out as stored.
    for (uint32_t x = 0; x < width; ++x) {
      unsigned w = read_le16(&in[2 * x]);
      // Swaps the outer 5-bit fields and keeps green and bit 15: 0x7C00 becomes 0x001F.
      if (rgb) w = (w & 0x83E0) | (w & 31) << 10 | ((w >> 10) & 31);
      write_le16(out + 2 * x, w);
    }
  } else if (depth == 16) {
    std::memcpy(out, in, size_t{width} * 2);
    line_convert_pixel_size(out, width, 2, out_bytes);
    if (rgb)
      for (uint32_t x = 0; x < width; ++x) std::swap(out[x * out_bytes], out[x * out_bytes + 2]);
  } else {
    for (uint32_t x = 0; x < width; ++x) {
      PixelRgb c = pixel_color(in + x * (depth / 8), depth, bm.ColorOrder);
      emit(out + x * out_bytes, bits, c.r, c.g, c.b);
    }
  }
}

ErrorCode write_rows(int handle, BitMap& bm, int bits) {
  const uint32_t width = static_cast<uint32_t>(bm.Width);
  // The input buffer must hold width bytes even for narrower rows, because these are expanded in
  // place: 100 pixels of 1 bit need 13 bytes as stored and 100 afterwards.
  platform::HeapBuffer in(std::max<size_t>(bm.BytesPerLine, width) + 4), out(size_t{width} * 4 + 4);
  if (!in.ok() || !out.ok()) return ERR_NO_MEMORY;
  const size_t row_bytes = size_t{width} * (bits / 8);
  const bool top_first = bm.Origin & 2;
  for (int i = 0; i < bm.Height; ++i) {
    // With bit 1 of Origin set, row 0 is the top line, so the rows are taken from last to first.
    int row = top_first ? bm.Height - 1 - i : i;
    int got = bitmap_get_row(bm, in.data(), row, bm.BytesPerLine);
    if (got < bm.BytesPerLine) return got < 0 ? failure_code(got) : ERR_READ;
    if (bm.BitsPerPixel < 8) line_convert_depth(in.data(), 8, bm.BitsPerPixel, width);
    convert_row(bm, in.data(), out.data(), bits);
    for (size_t done = 0; done < row_bytes;) {
      // The piece length has to fit 16 bits. A row of 32767 pixels at 4 bytes is 131068 bytes:
      // three full pieces and one of 32764.
      auto piece = static_cast<uint16_t>(std::min<size_t>(row_bytes - done, 32768));
      if (file_write(handle, out.data() + done, piece) != piece) return ERR_WRITE;
      done += piece;
    }
  }
  return ERR_OK;
}

ErrorCode write_colour_map(int handle, const BitMap& bm) {
  std::array<uint8_t, 256 * 3> map;
  for (int i = 0; i < 256; ++i) {
    map[3 * i] = bm.Palette[3 * i + 2];
    map[3 * i + 1] = bm.Palette[3 * i + 1];
    map[3 * i + 2] = bm.Palette[3 * i];
  }
  return file_write(handle, map.data(), map.size()) == map.size() ? ERR_OK : ERR_WRITE;
}

}  // namespace

ErrorCode tga_save(const char* path, BitMap& bm, int bits) {
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return ERR_UNSUPPORTED;
  if (path == nullptr) return ERR_NO_NAME;
  int handle = file_open_output(path, FILE_CREATE_WRITE, FILE_PERM_WRITE);
  if (handle <= 0) return ERR_CREATE;
  FileCloser closer{handle};
  WriterSource source(bm);
  if (bm.BitsPerPixel > 8 && bits == 8) {
    if (ErrorCode result = source.reduce(); result != ERR_OK) return result;
  }
  BitMap& image = source.record();
  const auto header = make_header(image, bits);
  if (file_write(handle, &header, sizeof header) != sizeof header) return ERR_WRITE;
  if (bits == 8) {
    if (ErrorCode result = write_colour_map(handle, image); result != ERR_OK) return result;
  }
  return file_commit_result(handle, write_rows(handle, image, bits));
}
