// Records of every depth for the GIF, PCX and BMP interop tests, their
// pictures as R, G, B rows, and the peers' decodes of a file.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bitmap.h"
#include "core/errors.h"
#include "core/line_convert.h"
#include "core/storage.h"
#include "tests/support/peer_tools.h"
#include "tests/support/scratch_dir.h"

// A palette image of colours distinct entries with a pattern of indices.
inline void make_indexed(BitMap& bm, int width, int height, int bpp, int colours) {
  bitmap_init(bm, width, height, bpp);
  bm.Origin = ORIGIN_TOP_LEFT;
  bm.Colors = static_cast<int16_t>(colours);
  for (int i = 0; i < 256; ++i) {
    bm.Palette[i * 3] = static_cast<uint8_t>(i * 37 + 11);
    bm.Palette[i * 3 + 1] = static_cast<uint8_t>(i * 91 + 200);
    bm.Palette[i * 3 + 2] = static_cast<uint8_t>(i * 53 + 3);
  }
  ASSERT_EQ(bitmap_allocate(bm, STORE_ANY), ERR_OK);
  std::vector<uint8_t> row(bm.BytesPerLine + width + 8, 0);
  for (int y = 0; y < height; ++y) {
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < width; ++x) row[x] = static_cast<uint8_t>((x * 3 + y * 7 + x * y / 5) % colours);
    line_convert_depth(row.data(), bpp, 8, width);
    ASSERT_EQ(bitmap_put_row(bm, row.data(), y, bm.BytesPerLine), bm.BytesPerLine);
  }
}

// A 24-bit image of the picture, in either byte order.
inline void make_rgb(BitMap& bm, const peers::Rgb& picture, int color_order) {
  bitmap_init(bm, picture.width, picture.height, 24);
  bm.Origin = ORIGIN_TOP_LEFT;
  bm.ColorOrder = static_cast<uint8_t>(color_order);
  ASSERT_EQ(bitmap_allocate(bm, STORE_ANY), ERR_OK);
  std::vector<uint8_t> row(bm.BytesPerLine, 0);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x)
      for (int c = 0; c < 3; ++c)
        row[x * 3 + (color_order == COLOR_ORDER_BGR ? 2 - c : c)] = picture.pixels[(y * picture.width + x) * 3 + c];
    ASSERT_EQ(bitmap_put_row(bm, row.data(), y, bm.BytesPerLine), bm.BytesPerLine);
  }
}

// The bottom-left width x height of a record as a new record of its depth,
// palette and colour order, stored top line first.
inline void make_bottom_left(BitMap& from, int width, int height, BitMap& out) {
  bitmap_init(out, width, height, from.BitsPerPixel);
  out.Palette = from.Palette;
  out.ColorOrder = from.ColorOrder;
  out.Origin = ORIGIN_TOP_LEFT;
  ASSERT_EQ(bitmap_allocate(out, STORE_ANY), ERR_OK);
  std::vector<uint8_t> row(from.BytesPerLine);
  const bool top = from.Origin == ORIGIN_TOP_LEFT || from.Origin == ORIGIN_TOP_RIGHT;
  for (int y = 0; y < height; ++y) {
    const int line = from.Height - height + y;  // from the record's top
    ASSERT_GE(bitmap_get_row(from, row.data(), top ? line : from.Height - 1 - line, from.BytesPerLine), 0);
    ASSERT_GE(bitmap_put_row(out, row.data(), y, out.BytesPerLine), 0);
  }
}

// What the record shows, top line first (palette records through Palette).
inline peers::Rgb record_picture(BitMap& bm) {
  peers::Rgb out{bm.Width, bm.Height, std::vector<uint8_t>(size_t{3} * bm.Width * bm.Height)};
  std::vector<uint8_t> row(bm.BytesPerLine + 4 * bm.Width + 8);
  const bool top = bm.Origin == ORIGIN_TOP_LEFT || bm.Origin == ORIGIN_TOP_RIGHT;
  for (int y = 0; y < bm.Height; ++y) {
    EXPECT_EQ(bitmap_get_row(bm, row.data(), top ? y : bm.Height - 1 - y, bm.BytesPerLine), bm.BytesPerLine);
    uint8_t* o = out.pixels.data() + size_t{3} * y * bm.Width;
    if (bm.BitsPerPixel <= 8) {
      line_convert_depth(row.data(), 8, bm.BitsPerPixel, bm.Width);
      for (int x = 0; x < bm.Width; ++x)
        for (int c = 0; c < 3; ++c) o[x * 3 + c] = bm.Palette[row[x] * 3 + c];
    } else {
      const int bytes = bm.BitsPerPixel / 8;
      line_convert_pixel_size(row.data(), bm.Width, bytes, 3);
      for (int x = 0; x < bm.Width; ++x)
        for (int c = 0; c < 3; ++c) o[x * 3 + c] = row[x * 3 + (bm.ColorOrder == COLOR_ORDER_BGR ? 2 - c : c)];
    }
  }
  return out;
}

// netpbm's decoder (giftopnm, pcxtoppm, bmptopnm) of a file, as RGB.
inline bool netpbm_decode(const std::string& tool, const std::string& path, peers::Rgb* out) {
  const std::string ppm = process_scratch_file("netpbm_decode.ppm");  // never beside the source
  return peers::run(tool + " " + path + " | ppmtoppm > " + ppm) && peers::read_pnm(ppm, out);
}

inline bool pillow_decode(const std::string& path, peers::Rgb* out) {
  const std::string ppm = process_scratch_file("pillow_decode.ppm");
  return peers::python("from PIL import Image\nImage.open('" + path + "').convert('RGB').save('" + ppm + "')\n") &&
         peers::read_pnm(ppm, out);
}

inline bool same_picture(const peers::Rgb& a, const peers::Rgb& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}
