/*
 * Paints a BitMap on the open TARGA board, one stored row at a time starting with the picture's
 * bottom line. At its own size the rows go straight to targa_put_bitmap_row. Otherwise one
 * AxisScale per axis says how often each source pixel and line is repeated or dropped; a row is
 * expanded across, put once and then written again for its further repeats. A failed row read or
 * put ends the painting, and the rows written before it stay on the board.
 */
#include "display/targa/targa_view.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/decode_scale.h"
#include "core/errors.h"
#include "display/targa/targa_driver.h"
#include "display/targa/targa_pixels.h"
#include "platform/memory/heap_buffer.h"

namespace {

// Storage rows bottom line first.
int storage_row(const BitMap& bm, int i) { return bm.Origin >= ORIGIN_TOP_LEFT ? bm.Height - 1 - i : i; }

ErrorCode paint_same_size(BitMap& bm) {
  // Sized for the widest of the stored pixel, the board's pixel and 3 bytes: a 1-bit picture on a
  // 2-byte board still gets 3 bytes a pixel.
  int pixel_bytes = std::max({(bm.BitsPerPixel + 7) / 8, int{targa_board->bytes_per_pixel}, 3});
  platform::HeapBuffer row(size_t(bm.Width) * pixel_bytes + 30);
  if (!row.ok()) return ERR_NO_MEMORY;
  for (int i = 0; i < bm.Height; ++i) {
    const int got = bitmap_get_row(bm, row.data(), storage_row(bm, i), bm.BytesPerLine);
    if (got < 0) return static_cast<ErrorCode>(got);
    if (ErrorCode rc = targa_put_bitmap_row(bm, row.data(), bm.Width, i); rc != ERR_OK) return rc;
  }
  return ERR_OK;
}

// The whole repeats and the extra repeats per 256 positions of one axis.
struct AxisScale {
  uint32_t fitted;  // positions the repeats fill
  uint32_t whole;
  std::array<uint8_t, 256> marks;
};

// The ratio is cut to 1/256 steps, so fitted can fall short of target. For 300 to 200, 51200 / 300
// gives 170 and 170 * 300 / 256 gives 199 fitted, whole 0, and extra 169 rounded up to 170. source
// must not be 0.
AxisScale axis_scale(uint32_t source, uint32_t target) {
  AxisScale a{};
  a.fitted = (target * 256 / source) * source / 256;
  a.whole = a.fitted / source;
  uint32_t rest = (a.fitted % source) * 256;
  uint32_t extra = rest / source + (rest % source > source / 2 ? 1 : 0);
  scale_build_step_table(static_cast<uint16_t>(extra), a.marks.data());
  return a;
}

// One pixel of the source row at index l to output position c.
void copy_pixel(const BitMap& bm, const uint8_t* source, uint32_t l, uint8_t* out, uint32_t c) {
  switch (int bpp = bm.BitsPerPixel) {
    case 1:
    case 2:
    case 4: {
      uint32_t from = l * bpp, to = c * bpp;
      uint8_t value = static_cast<uint8_t>(source[from >> 3] >> (8 - bpp - (from & 7)) & ((1 << bpp) - 1));
      uint8_t& byte = out[to >> 3];
      // The first pixel of a byte clears what the previous row left there, so output positions
      // must come in rising order from 0.
      if ((to & 7) == 0) byte = 0;
      byte = static_cast<uint8_t>(byte | value << (8 - bpp - (to & 7)));
      break;
    }
    case 8: out[c] = source[l]; break;
    case 16: std::memcpy(out + 2 * c, source + 2 * l, 2); break;
    case 24: std::memcpy(out + 3 * c, source + 3 * l, 3); break;
    default:  // the fourth byte is not shown
      std::memcpy(out + 4 * c, source + 4 * l, 3);
      out[4 * c + 3] = 0;
      break;
  }
}

// The source row repeated across width output pixels; past the last source
// pixel the rest of the row repeats it.
void expand_row(const BitMap& bm, const uint8_t* source, const AxisScale& h, uint8_t* out, uint32_t width) {
  uint32_t c = 0;
  uint32_t l = 0;
  while (c < h.fitted) {
    uint32_t repeats = h.whole + h.marks[l % 256];
    for (uint32_t k = 0; k < repeats && c < h.fitted; ++k) copy_pixel(bm, source, l, out, c++);
    // Stops on the last source pixel, so l never runs past the row; the loop below fills what is
    // left.
    if (l + 1 == uint32_t(bm.Width)) break;
    ++l;
  }
  for (; c < width; ++c) copy_pixel(bm, source, uint32_t(bm.Width) - 1, out, c);
}

ErrorCode paint_scaled(BitMap& bm, int width, int height) {
  int b = targa_board->bytes_per_pixel;
  platform::HeapBuffer source(size_t(bm.BytesPerLine) * 3);
  if (!source.ok()) return ERR_NO_MEMORY;
  AxisScale h = axis_scale(bm.Width, width);
  AxisScale v = axis_scale(bm.Height, height);
  // A strong reduction can round to nothing: 1000 to 3 gives 768 / 1000 = 0, while 1000 to 4 still
  // fits 3.
  if (h.fitted == 0 || v.fitted == 0) return ERR_OUT_OF_RANGE;
  // copy_pixel writes four bytes for a 32-bit pixel, even when the board's own pixels are
  // narrower.
  int k = std::max(b, bm.BitsPerPixel == 32 ? 4 : 3);
  platform::HeapBuffer out(size_t(width) * k + 4);
  if (!out.ok()) return ERR_NO_MEMORY;
  out.zero();
  uint32_t j = 0;
  for (int i = 0; i < bm.Height; ++i) {
    uint32_t repeats = v.whole + v.marks[i % 256];
    // A line dropped by the reduction is not even read.
    if (repeats == 0) continue;
    const int got = bitmap_get_row(bm, source.data(), storage_row(bm, i), bm.BytesPerLine);
    if (got < 0) return static_cast<ErrorCode>(got);
    expand_row(bm, source.data(), h, out.data(), width);
    for (uint32_t r = 0; r < repeats && j < v.fitted; ++r, ++j) {
      // Repeats write the buffer as targa_put_bitmap_row left it, at b bytes a pixel, so that call
      // has to come first for each new row.
      if (r == 0) {
        if (ErrorCode rc = targa_put_bitmap_row(bm, out.data(), width, static_cast<int>(j)); rc != ERR_OK) return rc;
      } else {
        targa_write_row(out.data(), bm.XPosition, width, static_cast<int16_t>(bm.YPosition + j), b);
      }
    }
  }
  // Lines the repeats did not reach show the last row again, which is still in the buffer.
  for (; j < uint32_t(height); ++j)
    targa_write_row(out.data(), bm.XPosition, width, static_cast<int16_t>(bm.YPosition + j), b);
  return ERR_OK;
}

}  // namespace

ErrorCode targa_view_bitmap(BitMap& bm, int16_t width, int16_t height) {
  if (!targa_is_open()) return ERR_UNSUPPORTED;
  int w = width == 0 ? bm.Width : width;
  int h = height == 0 ? bm.Height : height;
  if (w == bm.Width && h == bm.Height) return paint_same_size(bm);
  // axis_scale divides by the BitMap's width and height, so zero must be turned away before it.
  if (w < 0 || h < 0 || bm.Width <= 0 || bm.Height <= 0) return ERR_OUT_OF_RANGE;
  return paint_scaled(bm, w, h);
}
