/*
 * Maps a record's pixels to the few colours of a 1-bit or 4-bit file. A choosing function fills
 * the lookup table and the file palette and names the record to read; rows fetched from that
 * record are then widened, looked up and packed in place. The choice must come before the rows and
 * needs a fresh output object, since black entries rely on its zeroed palette. The source is a
 * borrowed pointer, so the record must outlive the row calls.
 */
#include "formats/indexed_output.h"

#include <algorithm>
#include <numeric>

#include "core/errors.h"
#include "core/line_convert.h"
#include "core/optimize.h"
#include "core/palette_choice.h"
#include "core/storage.h"
#include "platform/memory/heap_buffer.h"

IndexedOutput::~IndexedOutput() { bitmap_free(reduced); }

namespace {

void copy_entries(IndexedOutput& out, const BitMap& record, int count) {
  std::copy_n(record.Palette.begin(), count * 3, out.palette.begin());
}

bool is_grey_ramp(const BitMap& record) {
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c)
      if (record.Palette[i * 3 + c] != i) return false;
  return true;
}

// Which entries an 8-bit record's pixels use: ERR_OK, or a row's code.
ErrorCode used_entries(BitMap& record, std::array<bool, 256>& used) {
  platform::HeapBuffer row(record.BytesPerLine);
  if (!row.ok()) return ERR_NO_MEMORY;
  used.fill(false);
  for (int r = 0; r < record.Height; ++r) {
    int got = bitmap_get_row(record, row.data(), r, record.BytesPerLine);
    if (got < 0) return failure_code(got);
    for (int x = 0; x < record.Width; ++x) used[row.data()[x]] = true;
  }
  return ERR_OK;
}

// An 8-bit record as 24-bit R, G, B pixels, for the reduction.
ErrorCode expand_to_24(BitMap& record, BitMap& expanded) {
  bitmap_init(expanded, record.Width, record.Height, 24);
  // Rows are copied by storage number, so the origin has to match or the picture would flip.
  expanded.Origin = record.Origin;
  expanded.ColorOrder = COLOR_ORDER_RGB;
  expanded.Format = record.Format;
  if (ErrorCode r = bitmap_allocate(expanded, STORE_ANY); r != ERR_OK) return r;
  platform::HeapBuffer in(record.BytesPerLine), out(expanded.BytesPerLine);
  if (!in.ok() || !out.ok()) return ERR_NO_MEMORY;
  for (int r = 0; r < record.Height; ++r) {
    int got = bitmap_get_row(record, in.data(), r, record.BytesPerLine);
    if (got < 0) return failure_code(got);
    for (int x = 0; x < record.Width; ++x)
      std::copy_n(record.Palette.begin() + in.data()[x] * 3, 3, out.data() + x * 3);
    got = bitmap_put_row(expanded, out.data(), r, expanded.BytesPerLine);
    if (got < 0) return failure_code(got);
  }
  return ERR_OK;
}

// Reduces the image to 16 colours into out.reduced.
ErrorCode reduce_to_16(IndexedOutput& out, BitMap& record) {
  if (record.BitsPerPixel > 8) return optimize_bitmap(record, out.reduced, bitmap_reduce_method, 16);
  BitMap expanded;
  ErrorCode result = expand_to_24(record, expanded);
  if (result == ERR_OK) result = optimize_bitmap(expanded, out.reduced, bitmap_reduce_method, 16);
  // Freed on both paths, as a failed expansion can leave storage allocated.
  bitmap_free(expanded);
  return result;
}

}  // namespace

ErrorCode indexed_output_16(IndexedOutput& out, BitMap& record, int grey_step) {
  out.bits = 4;
  out.source = &record;
  std::iota(out.index_of.begin(), out.index_of.end(), 0);
  if (record.BitsPerPixel == 1) {
    // Entry 0 stays black from the palette's zero initialisation; the record's own two colours are
    // not used.
    std::fill(out.palette.begin() + 3, out.palette.end(), 255);
    return ERR_OK;
  }
  if (record.BitsPerPixel < 8) {
    copy_entries(out, record, 1 << record.BitsPerPixel);
    return ERR_OK;
  }
  if (record.BitsPerPixel == 8 && is_grey_ramp(record)) {
    // With a grey_step of 17, index 200 becomes 12 and shows as grey 204.
    for (int i = 0; i < 256; ++i) out.index_of[i] = static_cast<uint8_t>(i >> 4);
    for (int i = 0; i < 16 * 3; ++i) out.palette[i] = static_cast<uint8_t>(grey_step * (i / 3));
    return ERR_OK;
  }
  std::array<bool, 256> used;
  if (record.BitsPerPixel == 8) {
    if (ErrorCode r = used_entries(record, used); r != ERR_OK) return r;
  }
  // The depth is tested first because used is filled only for 8-bit records at this point.
  if (record.BitsPerPixel > 8 || std::count(used.begin(), used.end(), true) > 16) {
    if (ErrorCode r = reduce_to_16(out, record); r != ERR_OK) return r;
    out.source = &out.reduced;
    if (ErrorCode r = used_entries(out.reduced, used); r != ERR_OK) return r;
  }
  // The entries in use, in their order, become the file's colours.
  const BitMap& from = *out.source;
  int next = 0;
  for (int i = 0; i < 256; ++i) {
    // If entries 3, 7 and 200 are in use, they become file colours 0, 1 and 2. Stopping at 16
    // keeps the writes within the 16-entry palette.
    if (!used[i] || next == 16) continue;
    std::copy_n(from.Palette.begin() + i * 3, 3, out.palette.begin() + next * 3);
    out.index_of[i] = static_cast<uint8_t>(next++);
  }
  return ERR_OK;
}

void indexed_output_2(IndexedOutput& out, BitMap& record) {
  out.bits = 1;
  out.source = &record;
  if (record.BitsPerPixel == 1) {
    out.index_of = {0, 1};
    copy_entries(out, record, 2);
    return;
  }
  for (int i = 0; i < 256; ++i) {
    const uint8_t* e = record.Palette.data() + i * 3;
    // The weights sum to 1000, so the luminance stays in 0..255. Pure green gives 149 and turns
    // white; pure red gives 76 and turns black.
    out.index_of[i] = (299 * e[0] + 587 * e[1] + 114 * e[2]) / 1000 >= 128;
  }
  std::fill(out.palette.begin() + 3, out.palette.begin() + 6, 255);
}

void indexed_output_row(const IndexedOutput& out, uint8_t* row) {
  const BitMap& source = *out.source;
  line_convert_depth(row, 8, source.BitsPerPixel, source.Width);
  for (int x = 0; x < source.Width; ++x) row[x] = out.index_of[row[x]];
  pack_low_bits(row, out.bits, source.Width);
}

// Works in place: byte k is stored after its group of pixels, which starts at or beyond k, has
// been read. At 4 bits, values 3 and 10 pack to 0x3A; a short last group leaves its low bits 0.
void pack_low_bits(uint8_t* line, int bits, uint32_t n) {
  const int per_byte = 8 / bits;
  for (uint32_t k = 0; k * per_byte < n; ++k) {
    uint8_t packed = 0;
    for (int i = 0; i < per_byte; ++i) {
      uint32_t p = k * per_byte + i;
      if (p < n) packed = static_cast<uint8_t>(packed | line[p] << (8 - bits * (i + 1)));
    }
    line[k] = packed;
  }
}
