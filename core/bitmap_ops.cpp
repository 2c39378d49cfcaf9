/*
 * Changes the pixels of a BitMap in place: upside down, mirrored, with red and blue exchanged, or
 * brighter and darker. Apart from the flip, which needs two rows at once, and the copy between two
 * images, row work goes through for_each_row, which hands each row to a callback and stores the
 * result. The callbacks see plain bytes and know nothing of storage. A failure ends the operation
 * at that row, and rows already written keep their change.
 */
#include "core/bitmap_ops.h"

#include <algorithm>
#include <utility>

#include "core/byte_order.h"
#include "core/errors.h"
#include "platform/memory/heap_buffer.h"

namespace {

using platform::HeapBuffer;

constexpr int kBrightnessLimit = 256;  // beyond this every channel is already clamped

// Reads, changes and writes back every row through one buffer.
template <typename RowChange>
ErrorCode for_each_row(BitMap& bm, RowChange change) {
  HeapBuffer row(bm.BytesPerLine);
  if (!row.ok()) return ERR_NO_MEMORY;
  for (int r = 0; r < bm.Height; ++r) {
    int got = bitmap_get_row(bm, row.data(), r, bm.BytesPerLine);
    if (got < 0) return failure_code(got);
    change(row.data());
    int put = bitmap_put_row(bm, row.data(), r, bm.BytesPerLine);
    if (put < 0) return failure_code(put);
  }
  return ERR_OK;
}

// Swaps whole pixels from both ends inwards, so the bytes inside a pixel keep their order. The
// middle pixel of an odd width stays where it is.
void reverse_pixels(uint8_t* row, int width, int pixel_bytes) {
  for (int a = 0, b = width - 1; a < b; ++a, --b)
    std::swap_ranges(row + a * pixel_bytes, row + (a + 1) * pixel_bytes, row + b * pixel_bytes);
}

// Reverses the bytes, then the pixels inside each byte. The unused bits that ended the row now
// lead it, so the row is shifted left by their number. Three 4-bit pixels AB C0 become 0C BA and,
// after a shift by 4, CB A0.
void reverse_packed(uint8_t* row, int width, int bpp) {
  uint32_t bytes = bpp == 1 ? (width + 7) / 8 : (width + 1) / 2;
  std::reverse(row, row + bytes);
  for (uint32_t i = 0; i < bytes; ++i) row[i] = pixel_reverse_byte(row[i], bpp);
  int pad = bpp == 1 ? (width % 8 ? 8 - width % 8 : 0) : (width % 2 ? 4 : 0);
  if (pad) line_shift_bits(row, bytes, pad);
}

void swap_red_blue(uint8_t* row, int width, int bpp) {
  if (bpp == 16) {
    for (int p = 0; p < width; ++p) {
      const uint16_t w = read_le16(&row[2 * p]);
      // The mask 0x83E0 keeps bit 15 and the green field while the outer fields trade places:
      // 0x7C00 becomes 0x001F.
      write_le16(&row[2 * p], (w & 0x83E0) | (w & 31) << 10 | ((w >> 10) & 31));
    }
    return;
  }
  const int step = bpp / 8;
  for (int p = 0; p < width; ++p) std::swap(row[p * step], row[p * step + 2]);
}

}  // namespace

// Reverses the order of the pixels in one byte: for 4 bits the nibbles swap, for 1 bit 0x06
// becomes 0x60. Other depths give 0.
uint8_t pixel_reverse_byte(uint8_t byte, int bpp) {
  if (bpp == 4) return static_cast<uint8_t>(byte << 4 | byte >> 4);
  if (bpp != 1) return 0;
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i) r = static_cast<uint8_t>(r << 1 | ((byte >> i) & 1));
  return r;
}

// Shifts the whole line left by 1 to 7 bits, with zeros entering at the end; other values of n
// leave it unchanged.
void line_shift_bits(uint8_t* line, uint32_t length, int n) {
  if (length == 0 || n <= 0 || n >= 8) return;
  // Has to run from left to right, because each byte takes its low bits from a neighbour that must
  // not have been shifted yet.
  for (uint32_t i = 0; i + 1 < length; ++i) line[i] = static_cast<uint8_t>(line[i] << n | line[i + 1] >> (8 - n));
  line[length - 1] = static_cast<uint8_t>(line[length - 1] << n);
}

// Exchanges rows from the outside in, leaving the middle row of an odd height alone. Origin is not
// touched, so the picture itself turns over.
ErrorCode bitmap_flip(BitMap& bm) {
  HeapBuffer top(bm.BytesPerLine), bottom(bm.BytesPerLine);
  if (!top.ok() || !bottom.ok()) return ERR_NO_MEMORY;
  // Both rows are read before either is written, so a failed read loses no row.
  for (int i = 0, j = bm.Height - 1; i < j; ++i, --j) {
    int result = bitmap_get_row(bm, top.data(), i, bm.BytesPerLine);
    if (result >= 0) result = bitmap_get_row(bm, bottom.data(), j, bm.BytesPerLine);
    if (result >= 0) result = bitmap_put_row(bm, bottom.data(), i, bm.BytesPerLine);
    if (result >= 0) result = bitmap_put_row(bm, top.data(), j, bm.BytesPerLine);
    if (result < 0) return failure_code(result);
  }
  return ERR_OK;
}

ErrorCode bitmap_reverse(BitMap& bm) {
  const int bpp = bm.BitsPerPixel, width = bm.Width;
  switch (bpp) {
    case 1:
    case 4: return for_each_row(bm, [&](uint8_t* row) { reverse_packed(row, width, bpp); });
    case 8:
    case 16:
    case 24:
    case 32: return for_each_row(bm, [&](uint8_t* row) { reverse_pixels(row, width, bpp / 8); });
    default: return ERR_OK;
  }
}

ErrorCode bitmap_swap_red_blue(BitMap& bm) {
  if (bm.BitsPerPixel <= 8) return ERR_OK;
  const int bpp = bm.BitsPerPixel, width = bm.Width;
  ErrorCode result = for_each_row(bm, [&](uint8_t* row) { swap_red_blue(row, width, bpp); });
  // Swapping the bytes and the order together leaves the displayed colours the same, so the order
  // may change only once every row has been rewritten.
  if (result == ERR_OK) bm.ColorOrder = bm.ColorOrder == COLOR_ORDER_RGB ? COLOR_ORDER_BGR : COLOR_ORDER_RGB;
  return result;
}

// Moves the luminance and keeps the two colour differences, so hue is held until a channel clamps.
// Everything is integer arithmetic: y, cb and cr carry a factor of 1000, and the way back adds
// another 1000.
int line_change_brightness(uint8_t* pixels, int delta, uint32_t n, int bpp, int order) {
  const int64_t d = std::clamp(delta, -kBrightnessLimit, kBrightnessLimit);
  const int step = bpp / 8;
  for (uint32_t i = 0; i < n; ++i, pixels += step) {
    int r, g, b;
    uint16_t word = 0;
    if (bpp == 16) {
      word = read_le16(pixels);
      int high = ((word >> 10) & 31) << 3, low = (word & 31) << 3;
      g = ((word >> 5) & 31) << 3;
      r = order == 0 ? high : low;
      b = order == 0 ? low : high;
    } else {
      r = pixels[order == 0 ? 0 : 2];
      g = pixels[1];
      b = pixels[order == 0 ? 2 : 0];
    }
    int64_t y = 299 * r + 587 * g + 114 * b + 1000 * d;
    int64_t cb = 500 * b - 169 * r - 331 * g, cr = 500 * r - 419 * g - 81 * b;
    auto channel = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v / 1000000, 0, 255)); };
    // The 500 is half a unit of y, for rounding. Grey 100 with d = 20 has y = 120000 and cb = cr =
    // 0, so each channel becomes 120500000 / 1000000 = 120.
    int r2 = channel((y + 500) * 1000 + 1402 * cr);
    int g2 = channel((y + 500) * 1000 - 344 * cb - 714 * cr);
    int b2 = channel((y + 500) * 1000 + 1772 * cb);
    if (bpp == 16) {
      int high = order == 0 ? r2 : b2, low = order == 0 ? b2 : r2;
      // Only five bits per channel survive, so small steps can vanish: a grey field of 10 reads as
      // 80, and 84 goes back as 10, while 88 gives 11.
      write_le16(pixels, (word & 0x8000) | (high >> 3) << 10 | (g2 >> 3) << 5 | (low >> 3));
    } else {
      pixels[order == 0 ? 0 : 2] = static_cast<uint8_t>(r2);
      pixels[1] = static_cast<uint8_t>(g2);
      pixels[order == 0 ? 2 : 0] = static_cast<uint8_t>(b2);
    }
  }
  return 1;
}

ErrorCode bitmap_change_brightness(BitMap& bm, int delta) {
  // Integer division drops the remainder, so a delta from -3 to 3 changes nothing.
  const int d = std::clamp(delta / 4, -kBrightnessLimit, kBrightnessLimit);
  if (bm.BitsPerPixel <= 8) {
    // Treats the palette as one row of 256 pixels of 24 bits; the stored pixel indexes stay as
    // they are.
    line_change_brightness(bm.Palette.data(), d, 256, 24, bm.ColorOrder);
    return ERR_OK;
  }
  const int bpp = bm.BitsPerPixel, width = bm.Width, order = bm.ColorOrder;
  return for_each_row(bm, [&](uint8_t* row) { line_change_brightness(row, d, width, bpp, order); });
}

// Moves pixels only: palette, Origin and ColorOrder of the destination stay, so the caller must
// set them to match.
ErrorCode bitmap_copy_rows(BitMap& destination, BitMap& source) {
  if (destination.Width != source.Width || destination.Height != source.Height ||
      destination.BitsPerPixel != source.BitsPerPixel)
    return ERR_OUT_OF_RANGE;
  HeapBuffer row(source.BytesPerLine);
  if (!row.ok()) return ERR_NO_MEMORY;
  for (int r = 0; r < source.Height; ++r) {
    int got = bitmap_get_row(source, row.data(), r, source.BytesPerLine);
    if (got < 0) return failure_code(got);
    int put = bitmap_put_row(destination, row.data(), r, destination.BytesPerLine);
    if (put < 0) return failure_code(put);
  }
  return ERR_OK;
}
