/*
 * Feeds the compressor rows from one shared BitMap, converting each depth to B, G, R or grey
 * bytes. The source is filled either by compress_source_start, a load and compress_source_loaded,
 * or by compress_bitmap_source_open; both routes use compress_source_set_order to fix the first
 * row and the direction. compress_source_read_rows then picks a converter by depth.
 * codec_source_row keeps its place between calls, so a picture can be read in batches, but only
 * one source can be in use at a time.
 */
#include "formats/compress_source.h"

#include <algorithm>
#include <utility>

#include "core/errors.h"
#include "core/line_convert.h"
#include "platform/memory/heap_buffer.h"

BitMap codec_source_bitmap;
int16_t codec_source_row = 0;

namespace {

platform::HeapBuffer work_row(size_t bytes) { return platform::HeapBuffer(std::max<size_t>(bytes, 1)); }

// Bit 2 of Origin is the direction left by compress_source_set_order: set steps down, clear steps
// up.
void step_row(const BitMap& source) {
  codec_source_row = static_cast<int16_t>(codec_source_row + ((source.Origin & 2) ? -1 : 1));
}

void swap_red_blue(uint8_t* row, uint32_t width) {
  for (uint32_t i = 0; i < width; ++i) std::swap(row[3 * i], row[3 * i + 2]);
}

// A row inside the picture must arrive whole (its pixels, at least): where a
// short file ends, the read stops and reports the rows before it.
bool row_arrived(const BitMap& s, int result, uint32_t asked) {
  // A position outside the picture passes whatever the result was. Inside it, missing padding is
  // forgiven: an 8-bit row 101 pixels wide with 104 bytes per line needs only 101 bytes.
  const bool inside = codec_source_row >= 0 && codec_source_row < s.Height;
  const uint32_t pixels = static_cast<uint32_t>(s.Width) * static_cast<uint32_t>(s.BitsPerPixel) / 8;
  return !inside || (result >= 0 && static_cast<uint32_t>(result) >= std::min(asked, pixels));
}

// read_row fills one output row and says whether it arrived. On failure the position is not
// stepped, so it stays on the missing row, and the count returned covers only the rows before it.
template <typename ReadRow>
int read_each_row(BitMap& source, uint8_t* buffer, int count, size_t out_bytes, ReadRow read_row) {
  for (int i = 0; i < count; ++i) {
    if (!read_row(buffer + static_cast<size_t>(i) * out_bytes)) return i;
    step_row(source);
  }
  return count;
}

int read_8bit(BitMap& s, uint8_t* buffer, int count) {
  const uint32_t width = static_cast<uint32_t>(s.Width);
  platform::HeapBuffer row = work_row(s.BytesPerLine);
  if (!row.ok()) return 0;
  // Grey rows are width bytes apart in the buffer, not width x 3. The indices are read straight
  // into the caller's row and replaced in place by the first byte of their palette entry, so index
  // 5 with entry 200, 200, 200 gives 200.
  if (s.Flags & BMF_GREY) {
    // The palette's grey levels, not the indices: a grey palette need not be a ramp.
    return read_each_row(s, buffer, count, width, [&](uint8_t* out) {
      const int got = bitmap_get_row(s, out, codec_source_row, static_cast<int>(width));
      for (uint32_t x = 0; x < width; ++x) out[x] = s.Palette[3 * out[x]];
      return row_arrived(s, got, width);
    });
  }
  return read_each_row(s, buffer, count, size_t{width} * 3, [&](uint8_t* out) {
    const int got = bitmap_get_row(s, row.data(), codec_source_row, s.BytesPerLine);
    compress_expand_palette_row(row.data(), out, s.Palette.data(), width * 3, 8, s.ColorOrder);
    return row_arrived(s, got, s.BytesPerLine);
  });
}

int read_16_or_24bit(BitMap& s, uint8_t* buffer, int count) {
  const uint32_t width = static_cast<uint32_t>(s.Width);
  return read_each_row(s, buffer, count, size_t{width} * 3, [&](uint8_t* out) {
    const int got = bitmap_get_row(s, out, codec_source_row, static_cast<int>(width * 3));
    // A 16-bit row fills only the first two thirds of the caller's row and is widened there,
    // before the swap, which works on 3-byte pixels. row_arrived accepts the shorter read: at
    // width 100, 300 bytes are asked for and 200 are enough.
    if (s.BitsPerPixel == 16) line_convert_pixel_size(out, width, 2, 3);
    if (s.ColorOrder == COLOR_ORDER_RGB) swap_red_blue(out, width);
    return row_arrived(s, got, width * 3);
  });
}

int read_32bit(BitMap& s, uint8_t* buffer, int count) {
  const uint32_t width = static_cast<uint32_t>(s.Width);
  // Four bytes per pixel do not fit the caller's 3-byte rows, so the stored line needs a buffer of
  // its own.
  platform::HeapBuffer row = work_row(s.BytesPerLine);
  if (!row.ok()) return 0;
  return read_each_row(s, buffer, count, size_t{width} * 3, [&](uint8_t* out) {
    const int got = bitmap_get_row(s, row.data(), codec_source_row, s.BytesPerLine);
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = row.data() + 4 * x;
      bool rgb = s.ColorOrder == COLOR_ORDER_RGB;
      out[3 * x] = rgb ? p[2] : p[0];
      out[3 * x + 1] = p[1];
      out[3 * x + 2] = rgb ? p[0] : p[2];
    }
    return row_arrived(s, got, s.BytesPerLine);
  });
}

}  // namespace

void compress_source_set_order(BitMap& source, int row_order) {
  // For 100 rows stored bottom first, asking for the top line sets the bit and reads from row 99
  // down to 0; stored top first, the bit is cleared and reading runs up from 0. As this is a
  // toggle, a second call on the same record would turn the direction round again.
  if (row_order != kSourceBottomFirst) source.Origin ^= 2;  // keeps the right-to-left bit
  codec_source_row = static_cast<int16_t>((source.Origin & 2) ? source.Height - 1 : 0);
}

BitMap& compress_source_start() {
  bitmap_init(codec_source_bitmap, 0, 0, 24);
  codec_source_row = 0;
  return codec_source_bitmap;
}

SourceOpen compress_source_loaded(int* width, int* height, int row_order, uint8_t* grey, bool needs_8_bits) {
  BitMap& source = codec_source_bitmap;
  *width = source.Width;
  *height = source.Height;
  // The width and height have already been handed out when a shallow source is released here; the
  // grey flag has not.
  if (needs_8_bits && source.BitsPerPixel < 8) {
    compress_source_close();
    return SOURCE_UNSUITABLE;
  }
  compress_source_set_order(source, row_order);
  *grey = (source.Flags & BMF_GREY) ? 1 : 0;
  return SOURCE_OPENED;
}

SourceOpen compress_bitmap_source_open(BitMap& bm, int* width, int* height, StorePrefs, int row_order, uint8_t* grey) {
  if (bm.BitsPerPixel < 8) return SOURCE_UNSUITABLE;
  codec_source_row = 0;
  bitmap_copy_record(codec_source_bitmap, bm);
  *width = bm.Width;
  *height = bm.Height;
  // The direction is set in the shared source record, so the caller's own Origin keeps describing
  // its storage.
  compress_source_set_order(codec_source_bitmap, row_order);
  *grey = (bm.Flags & BMF_GREY) ? 1 : 0;
  return SOURCE_OPENED;
}

int compress_source_read_rows(uint8_t* buffer, int count) {
  BitMap& s = codec_source_bitmap;
  // A downward read that has delivered row 0 leaves the position at -1, and later calls return 0
  // rows.
  if (codec_source_row < 0 || count <= 0) return 0;
  switch (s.BitsPerPixel) {
    case 8: return read_8bit(s, buffer, count);
    case 16:
    case 24: return read_16_or_24bit(s, buffer, count);
    case 32: return read_32bit(s, buffer, count);
    default: return 0;
  }
}

// The leftmost pixel sits in the highest bits: at 1 bit, pixel 10 is byte 1 shifted right by 5; at
// 4 bits, pixel 3 is the low nibble of byte 1. The buffers must not overlap, since output grows
// faster than indices are read.
void compress_expand_palette_row(const uint8_t* indices, uint8_t* out, const uint8_t* palette, uint32_t output_bytes,
                                 int bits_per_pixel, int) {
  const uint32_t pixels = output_bytes / 3;
  for (uint32_t x = 0; x < pixels; ++x) {
    unsigned index;
    switch (bits_per_pixel) {
      case 1: index = (indices[x / 8] >> (7 - x % 8)) & 1; break;
      case 4: index = (indices[x / 2] >> ((x % 2) ? 0 : 4)) & 15; break;
      default: index = indices[x]; break;
    }
    const uint8_t* e = palette + 3 * index;
    out[3 * x] = e[2];
    out[3 * x + 1] = e[1];
    out[3 * x + 2] = e[0];
  }
}

void compress_source_close() {
  bitmap_free(codec_source_bitmap);
  codec_source_row = 0;
}

void compress_source_reset() {
  codec_source_bitmap = BitMap{};
  codec_source_row = 0;
}
