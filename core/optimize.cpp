/*
 * Reads the source twice to make a palette image: the first pass counts its colours in a
 * histogram, from which the palette is chosen, and the second maps each pixel to a palette index,
 * with or without passing its error on to neighbours. optimize_bitmap prepares the destination and
 * frees it when reduce, which runs the passes, fails. Palette and key table must be ready before
 * the second pass. The palette is built in the shared reduce_palette_buffer, so reductions cannot
 * run side by side.
 */
#include "core/optimize.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/color_mapping.h"
#include "core/errors.h"
#include "core/palette_choice.h"
#include "core/storage.h"
#include "platform/memory/heap_buffer.h"

namespace {

using platform::HeapBuffer;

// An offset ahead of the current pixel in reading order, with its share of the error in units of
// the kernel's divisor. Each kernel's weights add up to its divisor, 16 or 200.
struct Neighbour {
  int dx, dy, weight;
};

// Floyd-Steinberg in sixteenths, Stevenson-Arce in two-hundredths.
constexpr Neighbour kFloydSteinberg[] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
constexpr Neighbour kStevensonArce[] = {{2, 0, 32}, {-3, 1, 12}, {-1, 1, 26}, {1, 1, 30},  {3, 1, 16}, {-2, 2, 12},
                                        {0, 2, 26}, {2, 2, 12},  {-3, 3, 5},  {-1, 3, 12}, {1, 3, 12}, {3, 3, 5}};

struct Reduction {
  BitMap& source;
  BitMap& destination;
  int palette_count;
  HeapBuffer output;
};

ErrorCode store_output(Reduction& job, int row) {
  int put = bitmap_put_row(job.destination, job.output.data(), row, job.destination.Width);
  return put < 0 ? failure_code(put) : ERR_OK;
}

ErrorCode map_plain(Reduction& job) {
  BitMap& src = job.source;
  HeapBuffer row(src.BytesPerLine);
  if (!row.ok()) return ERR_NO_MEMORY;
  for (int r = 0; r < src.Height; ++r) {
    int got = bitmap_get_row(src, row.data(), r, src.BytesPerLine);
    if (got < 0) return failure_code(got);
    optimize_map_row(row.data(), src.Width, src.BitsPerPixel, job.output.data(), job.palette_count, src.ColorOrder);
    ErrorCode stored = store_output(job, r);
    if (stored != ERR_OK) return stored;
  }
  return ERR_OK;
}

// Error diffusion over a window of rows (r .. r + depth - 1); each source row
// is read once, when it enters the window, and changed there as errors arrive.
template <size_t N>
ErrorCode map_diffused(Reduction& job, const Neighbour (&kernel)[N], int divisor, int depth) {
  BitMap& src = job.source;
  std::vector<HeapBuffer> window;
  for (int i = 0; i < depth; ++i) {
    window.emplace_back(src.BytesPerLine);
    if (!window.back().ok()) return ERR_NO_MEMORY;
  }
  const int step = src.BitsPerPixel / 8;
  // Row r lives in slot r % depth, so with a depth of 4, row 5 takes over the slot of row 1.
  auto row_at = [&](int r) { return window[r % depth].data(); };
  // All but the last row of the first window are loaded here; the loop below reads that one
  // itself. The minimum covers images with fewer rows.
  for (int r = 0; r < std::min(depth - 1, static_cast<int>(src.Height)); ++r) {
    int got = bitmap_get_row(src, row_at(r), r, src.BytesPerLine);
    if (got < 0) return failure_code(got);
  }
  for (int r = 0; r < src.Height; ++r) {
    int entering = r + depth - 1;
    if (entering < src.Height) {
      int got = bitmap_get_row(src, row_at(entering), entering, src.BytesPerLine);
      if (got < 0) return failure_code(got);
    }
    uint8_t* current = row_at(r);
    for (int x = 0; x < src.Width; ++x) {
      // The colour already includes errors from earlier pixels, so pixels must be taken in this
      // order.
      PixelRgb c = pixel_color(current + x * step, src.BitsPerPixel, src.ColorOrder);
      uint8_t index = optimize_map_rgb(c.r, c.g, c.b, job.output.data() + x, job.palette_count);
      const uint8_t* entry = job.destination.Palette.data() + 3 * index;
      // The entry actually chosen decides the error: red 200 mapped to 190 leaves 10, of which
      // Floyd-Steinberg sends 7/16 to the right.
      const int error[3] = {c.r - entry[0], c.g - entry[1], c.b - entry[2]};
      for (const Neighbour& n : kernel) {
        int nx = x + n.dx, ny = r + n.dy;
        // Shares that fall outside the image are dropped. Without the row test, the slot would be
        // that of another row in the window.
        if (nx < 0 || nx >= src.Width || ny >= src.Height) continue;
        pixel_add_error(row_at(ny) + nx * step, src.BitsPerPixel, src.ColorOrder, error, n.weight, divisor);
      }
    }
    ErrorCode stored = store_output(job, r);
    if (stored != ERR_OK) return stored;
  }
  return ERR_OK;
}

ErrorCode map_rows(Reduction& job, int method) {
  // The depth is the kernel's largest dy plus 1, and the divisor its sum of weights; a changed
  // kernel needs both adjusted.
  switch (method) {
    case DITHER_FLOYD_STEINBERG: return map_diffused(job, kFloydSteinberg, 16, 2);
    case DITHER_STEVENSON_ARCE: return map_diffused(job, kStevensonArce, 200, 4);
    default: return map_plain(job);  // methods without a mapping of their own map plainly
  }
}

ErrorCode build_histogram(BitMap& src, uint16_t* histogram) {
  HeapBuffer row(src.BytesPerLine);
  if (!row.ok()) return ERR_NO_MEMORY;
  for (int r = 0; r < src.Height; ++r) {
    int got = bitmap_get_row(src, row.data(), r, src.BytesPerLine);
    if (got < 0) return failure_code(got);
    optimize_histogram_add_row(row.data(), src.Width, src.BitsPerPixel, histogram, 0, src.ColorOrder);
  }
  return ERR_OK;
}

ErrorCode reduce(BitMap& source, BitMap& destination, int method, int colors) {
  HeapBuffer color_histogram(kHistogramCells * sizeof(uint16_t));
  if (!color_histogram.ok()) return ERR_NO_MEMORY;
  color_histogram.zero();
  auto* cells = reinterpret_cast<uint16_t*>(color_histogram.data());
  ErrorCode result = build_histogram(source, cells);
  if (result != ERR_OK) return result;
  std::memset(reduce_palette_buffer, 0, sizeof reduce_palette_buffer);  // unused entries stay black
  // Runs of an equal share of the pixels for each colour asked for (a 256th for 256 colours).
  uint32_t pixels = static_cast<uint32_t>(source.Width) * static_cast<uint32_t>(source.Height);
  // The clamp avoids dividing by 0. 640 x 480 pixels and 256 colours give 1200; with fewer pixels
  // than colours the threshold is 0 and each used cell closes its own run.
  uint32_t threshold = pixels / static_cast<uint32_t>(std::clamp(colors, 1, 256));
  int count =
      optimize_reduce_histogram(threshold, cells, kHistogramCells, reduce_palette_buffer, colors, REDUCE_VARIANT_RGB);
  // map_diffused takes its entries from this copy, so it must be made before the mapping.
  std::memcpy(destination.Palette.data(), reduce_palette_buffer, sizeof reduce_palette_buffer);
  optimize_build_key_table(reduce_palette_buffer, count);
  Reduction job{source, destination, count, HeapBuffer(destination.BytesPerLine + 20u)};
  if (!job.output.ok()) return ERR_NO_MEMORY;
  return map_rows(job, method);
}

}  // namespace

ErrorCode optimize_bitmap(BitMap& source, BitMap& destination, int method, int colors) {
  if (source.BitsPerPixel <= 8) return ERR_OK;
  bitmap_init(destination, source.Width, source.Height, 8);
  destination.Origin = source.Origin;
  destination.Format = source.Format;
  destination.XPosition = source.XPosition;
  destination.YPosition = source.YPosition;
  destination.FileSize = source.FileSize;
  destination.FileName = source.FileName;
  destination.ColorOrder = COLOR_ORDER_RGB;
  destination.Flags |= BMF_OPTIMIZED;
  ErrorCode result = bitmap_allocate(destination, STORE_EXTENDED);
  if (result != ERR_OK) return result;
  result = reduce(source, destination, method, colors);
  if (result != ERR_OK) bitmap_free(destination);
  return result;
}

void optimize_spread_error(const BitMap& source, int error_r, int error_g, int error_b, uint8_t* target, int weight) {
  const int error[3] = {error_r, error_g, error_b};
  // The divisor matches the Stevenson-Arce kernel: an error of 50 with weight 32 is a share of 8.
  pixel_add_error(target, source.BitsPerPixel, source.ColorOrder, error, weight, 200);
}
