/*
 * Computes a 256-colour palette from the compression source or from an image file loaded for the
 * purpose. Pixels deeper than 8 bits are counted row by row into a table of 16-bit cells, which is
 * then reduced to 256 colours. For a source of 8 bits or less the existing palette is reordered by
 * a key table instead.
 */
#include "formats/source_palette.h"

#include <array>
#include <cstring>

#include "core/color_mapping.h"
#include "core/errors.h"
#include "core/fileinfo.h"
#include "core/palette_choice.h"
#include "core/storage.h"
#include "formats/compress_source.h"
#include "formats/reader_contract.h"
#include "formats/bmp/bmp.h"
#include "formats/gif/gif.h"
#include "formats/pcx/pcx.h"
#include "formats/tga/tga.h"
#include "formats/tiff/tiff_reader.h"
#include "platform/memory/heap_buffer.h"

namespace {

ErrorCode histogram_palette(BitMap& image, uint8_t* palette_out) {
  platform::HeapBuffer cells(kHistogramCells * sizeof(uint16_t));
  if (!cells.ok()) return ERR_NO_MEMORY;
  // The rows add to the counts one after another, so the cells must start at 0.
  cells.zero();
  auto* histogram = reinterpret_cast<uint16_t*>(cells.data());
  platform::HeapBuffer row(image.BytesPerLine + 1u);
  if (!row.ok()) return ERR_NO_MEMORY;
  for (int y = 0; y < image.Height; ++y) {
    // A row that cannot be read would leave the last one counted again.
    if (int got = bitmap_get_row(image, row.data(), y, image.BytesPerLine); got < 0) return failure_code(got);
    optimize_histogram_add_row(row.data(), static_cast<uint32_t>(image.Width), image.BitsPerPixel, histogram, 0,
                               image.ColorOrder);
  }
  // One 256th of the pixel count: 640 by 480 is 307200 pixels and gives 1200.
  const uint32_t threshold = (static_cast<uint32_t>(image.Width) * static_cast<uint32_t>(image.Height)) >> 8;
  std::memset(palette_out, 0, 256 * 3);
  optimize_reduce_histogram(threshold, histogram, kHistogramCells, palette_out, 256, REDUCE_VARIANT_RGB);
  return ERR_OK;
}

// Frees the bitmap on each way out of optimize_palette_of_file once the loader has been called, a
// failed load included.
struct WorkRecord {
  BitMap bm;
  ~WorkRecord() { bitmap_free(bm); }
};

}  // namespace

ErrorCode optimize_palette_of_source(uint8_t* palette_out) {
  BitMap& source = codec_source_bitmap;
  if (source.BitsPerPixel > 8) return histogram_palette(source, palette_out);
  // A working copy, so that building the key table cannot touch the source's palette.
  std::array<uint8_t, 256 * 3> local = source.Palette;
  optimize_build_key_table(local.data(), 256);
  for (int k = 0; k < 256; ++k) {
    uint16_t key = 0, index = 0;
    optimize_key_table_entry(k, &key, &index);
    // The colour of entry k goes to slot index; the mask keeps the slot within the 768 bytes of
    // palette_out.
    std::memcpy(palette_out + 3 * (index & 0xFF), local.data() + 3 * k, 3);
  }
  return ERR_OK;
}

ErrorCode optimize_palette_of_file(const char* path, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t,
                                   uint8_t* palette_out) {
  FileInfo info{};
  // A file that cannot be identified leaves the format 0, which no loader takes.
  if (path != nullptr) static_cast<void>(fileinfo_get(path, &info));
  using Loader = ErrorCode (*)(const char*, BitMap&, int, StorePrefs, int, int);
  Loader load = nullptr;
  switch (info.Format) {
    case FMT_TGA: load = tga_load_vga; break;
    case FMT_PCX: load = pcx_load; break;
    case FMT_GIF: load = gif_load; break;
    case FMT_TIF: load = tif_load; break;
    case FMT_BMP: load = bmp_load; break;
    default: return ERR_BAD_FORMAT;
  }
  WorkRecord work;
  if (ErrorCode result = load(path, work.bm, LOAD_TO_BITMAP, STORE_EXTENDED, 0, 0); result != ERR_OK) return result;
  if (work.bm.BitsPerPixel <= 8) return ERR_OK;
  return histogram_palette(work.bm, palette_out);
}
