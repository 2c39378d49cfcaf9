/*
 * Plans how large a strip of pixels is handed over at a time, then walks the image unit by unit.
 * Planning runs in a fixed order: tile sizes, strip size (from the caller or from the memory
 * allowance), band unit, and last the starting rectangles, with later steps reading what earlier
 * ones left in jpeg_params and jpeg_tiles. The walk then moves t.unit, and the strip rectangle is
 * derived from wherever the unit stands. The per-tile byte counts and offsets live in the same
 * record and serve to measure how many following bytes lie without a gap.
 */
#include "codec/jpeg/strip_planner.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "codec/jpeg/codec_params.h"
#include "core/errors.h"
#include "platform/memory/heap.h"

namespace {

// Sizes are 64-bit so that no crafted image size can wrap into "fits".
int64_t rowbytes(int64_t width) { return (width * jpeg_tiles.pixel_bits + 7) / 8; }

// Needs a non-zero step: round_up(100, 16) is 115 / 16 * 16 = 112.
uint32_t round_up(uint32_t v, uint32_t step) { return (v + step - 1) / step * step; }

CodecStatus plan_tile_sizes(CodecParams& p) {
  JpegTilePlan& t = jpeg_tiles;
  if (p.tile_width < p.width) {
    // A zero width lands here because the image width is not zero, and needs its own test since 0
    // % mcu_width is 0.
    if (p.tile_width == 0 || p.tile_width % t.mcu_width != 0) return ERR_TILE_MULTIPLE;
    t.tile_width = p.tile_width;
  } else {
    // The two widths differ from here on: for a width of 100 and MCUs of 16, p.tile_width is 100
    // real pixels while t.tile_width is 112 padded ones.
    p.tile_width = p.width;
    t.tile_width = round_up(p.width, t.mcu_width);
  }
  if (p.tile_height < p.height) {
    if (p.tile_height == 0 || p.tile_height % t.mcu_height != 0) return ERR_TILE_MULTIPLE;
    t.tile_height = p.tile_height;
  } else {
    p.tile_height = p.height;
    t.tile_height = round_up(p.height, t.mcu_height);
  }
  return 0;
}

// Tries the layouts from the smallest strip to the largest and cuts the caller's size down to
// whole MCUs or tiles. With a width of 1000 and tiles of 256, a strip of 600 that is at least a
// tile high becomes 600 / 256 * 256 = 512.
CodecStatus plan_callers_strip(CodecParams& p, uint16_t a, uint16_t b) {
  JpegTilePlan& t = jpeg_tiles;
  // a and b are the MCU size clipped to the image; this minimum keeps the rounding down below from
  // reaching zero.
  if (p.strip_width < a || p.strip_height < b) return ERR_TILE_MEMORY;
  p.memory = 0;
  if (p.strip_width < p.tile_width) {
    p.strip_height = b;
    p.strip_width = p.strip_width / t.mcu_width * t.mcu_width;
    t.layout = PLAN_MCU_ROW_PART;
  } else if (p.strip_height < p.tile_height) {
    p.strip_width = p.tile_width;
    p.strip_height = p.strip_height / t.mcu_height * t.mcu_height;
    t.layout = PLAN_TILE_SLICE;
  } else if (p.strip_width < p.width) {
    p.strip_height = p.tile_height;
    p.strip_width = p.strip_width / p.tile_width * p.tile_width;
    t.layout = PLAN_TILE_ROW;
  } else {
    p.strip_width = p.width;
    if (p.strip_height < p.height) p.strip_height = p.strip_height / p.tile_height * p.tile_height;
    else p.strip_height = p.height;
    t.layout = PLAN_FULL_ROWS;
  }
  return 0;
}

// Takes the largest layout that fits the allowance: the whole image, whole tile rows, whole tiles
// of one row, MCU rows of one tile, and at last part of an MCU row.
CodecStatus plan_by_memory(CodecParams& p, uint16_t a, uint16_t b) {
  JpegTilePlan& t = jpeg_tiles;
  if (p.memory == 0) return ERR_TILE_MEMORY;
  const int64_t memory = static_cast<int32_t>(p.memory);
  const int64_t tile_bytes = int64_t{p.tile_height} * rowbytes(p.tile_width);
  if (tile_bytes <= memory) {
    const int64_t tile_row_bytes = int64_t{p.tile_height} * rowbytes(p.width);
    if (int64_t{p.height} * rowbytes(p.width) <= memory) {
      p.strip_width = p.width;
      p.strip_height = p.height;
    } else if (tile_row_bytes <= memory) {
      p.strip_width = p.width;
      // The whole image did not fit, so the result stays below p.height and the cast loses
      // nothing. At 24 bits, width 1000 and tiles 256 high, a tile row takes 768000 bytes; 2000000
      // bytes hold 2 of them, 512 rows.
      p.strip_height = static_cast<uint16_t>(memory / tile_row_bytes * p.tile_height);
    } else {
      p.strip_height = p.tile_height;
      p.strip_width = static_cast<uint16_t>(memory / tile_bytes * p.tile_width);
      t.layout = PLAN_TILE_ROW;
      return 0;
    }
    t.layout = PLAN_FULL_ROWS;
    return 0;
  }
  if (int64_t{b} * rowbytes(a) > memory) return ERR_TILE_MEMORY;
  if (int64_t{b} * rowbytes(p.tile_width) <= memory) {
    p.strip_width = p.tile_width;
    // For a tile 256 wide at 24 bits and MCUs 16 high, an MCU row takes 12288 bytes, so 100000
    // bytes give 8 * 16 = 128 rows.
    p.strip_height = static_cast<uint16_t>(memory / (int64_t{t.mcu_height} * rowbytes(p.tile_width)) * t.mcu_height);
    t.layout = PLAN_TILE_SLICE;
  } else {
    p.strip_height = b;
    p.strip_width = static_cast<uint16_t>(memory / (int64_t{b} * rowbytes(t.mcu_width)) * t.mcu_width);
    t.layout = PLAN_MCU_ROW_PART;
  }
  return 0;
}

// Layout 0 planned by memory: the band unit and strip width that need the
// fewest coding calls over a tile row.
void choose_band_unit_by_cost(CodecParams& p) {
  JpegTilePlan& t = jpeg_tiles;
  const uint32_t T = t.tile_width / t.mcu_width, S = p.strip_width / t.mcu_width;
  uint64_t best = 0xFFFFFFFF;
  // Divisors come in pairs, i and T / i, so counting up to the square root of T finds them all.
  for (uint32_t i = 1; i * i <= T; ++i) {
    if (T % i != 0) continue;
    for (uint32_t d : {T / i, i}) {
      if (uint64_t{d} * t.mcu_width > t.band_limit || d > S) continue;
      const uint32_t o = S / d * d;
      const uint64_t calls = (T + o - 1) / o;
      // Strips needed to cross the tile, squared, times the units in a tile row. With T = 16, S =
      // 13 and a wide enough band limit, d = 8 gives o = 8, 2 calls and cost 4 * 2 = 8, while d =
      // 4 costs 16 and d = 1 costs 64. The strip is then narrowed from 13 MCUs to 8.
      const uint64_t cost = calls * calls * (T / d);
      if (cost < best) {
        best = cost;
        t.band_unit_width = d * t.mcu_width;
        p.strip_width = static_cast<uint16_t>(o * t.mcu_width);
      }
    }
  }
}

// The widest divisor of the strip in MCUs that also divides the tile.
void choose_band_unit_by_divisor(const CodecParams& p, bool callers_part) {
  JpegTilePlan& t = jpeg_tiles;
  const uint32_t m = callers_part ? p.strip_width / t.mcu_width : t.tile_width / t.mcu_width;
  const uint32_t tm = t.tile_width / t.mcu_width, limit = t.band_limit / t.mcu_width;
  // d falls as i grows, so the first d that passes is the widest. For a strip of 12 MCUs, a tile
  // of 16 and a limit of 8, d = 12 and 6 do not divide 16, and d = 4 is taken.
  for (uint32_t i = 1; i * i <= m && i <= limit; ++i) {
    if (m % i != 0) continue;
    const uint32_t d = m / i;
    if (tm % d == 0 && d <= limit) {
      t.band_unit_width = d * t.mcu_width;
      return;
    }
    // Kept in case no d passes; a later i is wider and replaces it.
    if (tm % i == 0) t.band_unit_width = i * t.mcu_width;
  }
}

void set_walk(const CodecParams& p) {
  JpegTilePlan& t = jpeg_tiles;
  t.padded_width = round_up(p.width, t.tile_width);
  t.padded_height = round_up(p.height, t.tile_height);
  switch (t.layout) {
    case PLAN_MCU_ROW_PART:
      t.unit_width = t.strip_step = p.strip_width;
      t.strip_rows = t.mcu_height;
      break;
    case PLAN_TILE_SLICE:
      t.unit_width = t.strip_step = t.tile_width;
      t.strip_rows = p.strip_height;
      break;
    case PLAN_TILE_ROW:
      // The strip holds several tiles here, but the walk still goes tile by tile.
      t.unit_width = t.tile_width;
      t.strip_step = p.strip_width;
      t.strip_rows = t.tile_height;
      break;
    default:
      t.unit_width = t.tile_width;
      t.strip_step = t.padded_width;
      t.strip_rows = p.strip_height == p.height ? t.padded_height : p.strip_height;
      break;
  }
  // Both rectangles are inclusive, hence the - 1.
  t.unit = {0, 0, t.unit_width - 1, t.mcu_height - 1u};
  t.strip = {0, 0, t.strip_step - 1, t.strip_rows - 1};
}

}  // namespace

CodecStatus jpeg_plan_strips() {
  CodecParams& p = jpeg_params;
  JpegTilePlan& t = jpeg_tiles;
  if (p.width == 0 || p.height == 0) return ERR_TILE_SIZE;
  // Must come before the planning, which divides by both MCU sizes.
  if (t.mcu_width == 0 || t.mcu_height == 0) return ERR_TILE_MULTIPLE;
  CodecStatus rc = plan_tile_sizes(p);
  if (rc != 0) return rc;
  const uint16_t a = std::min(t.mcu_width, p.width), b = std::min(t.mcu_height, p.height);
  const bool callers_strip = p.strip_width != 0 && p.strip_height != 0;
  rc = callers_strip ? plan_callers_strip(p, a, b) : plan_by_memory(p, a, b);
  if (rc != 0) return rc;
  // Strip rows with a row-table entry and padding to 4 bytes each.
  const int64_t strip_bytes = int64_t{p.strip_height} * (rowbytes(p.strip_width) + 8);
  t.spare_memory = callers_strip ? 0 : static_cast<uint32_t>(std::max<int64_t>(0, int64_t{p.memory} - strip_bytes));
  bool by_memory = !callers_strip;
  // Replans until a strip row takes at most 65536 bytes, which may need several rounds, as a lower
  // strip can keep the full width. At 24 bits, width 30000, tiles of 256 and a strip 512 high, the
  // first round gives 256 full rows of 90000 bytes, the second 85 tiles, 21760 pixels or 65280
  // bytes wide.
  while (rowbytes(p.strip_width) > 65536) {
    t.spare_memory = 0;
    // Capped because plan_by_memory reads the allowance as a signed 32-bit number.
    p.memory = static_cast<uint32_t>(std::min<int64_t>(int64_t{p.strip_height} * 65536, INT32_MAX));
    p.strip_width = p.strip_height = 0;
    by_memory = true;
    rc = plan_by_memory(p, a, b);
    if (rc != 0) return rc;
  }
  if (t.layout == PLAN_MCU_ROW_PART && by_memory) choose_band_unit_by_cost(p);
  else choose_band_unit_by_divisor(p, t.layout == PLAN_MCU_ROW_PART);
  // Comes last because choose_band_unit_by_cost may have narrowed the strip.
  set_walk(p);
  return 0;
}

// Tries the next unit to the right in the tile, then the tile's next MCU row, then the tile to the
// right, then the next tile row. The image is done when none is left.
StripStep jpeg_next_strip() {
  JpegTilePlan& t = jpeg_tiles;
  PlanRect& u = t.unit;
  const uint32_t TW = t.tile_width, TH = t.tile_height;
  const uint32_t c = u.x1 + 1;
  if (c % TW != 0) {
    // The last unit of a tile may be narrower: with tiles of 256 and units of 96, x1 goes 95, 191,
    // 255.
    const uint32_t grow = (u.x1 % TW) + t.unit_width < TW ? t.unit_width : TW % t.unit_width;
    u.x0 = c;
    u.x1 += grow;
    return STRIP_SAME_TILE;
  }
  const uint32_t f = u.y1 + 1;
  if (f % TH != 0) {
    u.x0 -= u.x0 % TW;
    u.x1 = u.x0 + t.unit_width - 1;
    u.y0 = f;
    u.y1 += t.mcu_height;
    return STRIP_SAME_TILE;
  }
  // Compared with the real width, not the padded one: c is a tile edge here, and a tile that
  // starts inside the image is still coded.
  if (c < jpeg_params.width) {
    u.x0 = c;
    u.x1 += t.unit_width;
    u.y0 -= u.y0 % TH;
    u.y1 = u.y0 + t.mcu_height - 1;
    return STRIP_NEW_TILE;
  }
  if (f < jpeg_params.height) {
    u = {0, f, t.unit_width - 1, u.y1 + t.mcu_height};
    return STRIP_NEW_TILE;
  }
  return STRIP_IMAGE_DONE;
}

// The rectangle begins at the current unit, so it is the whole strip's only while the walk stands
// on the strip's first unit.
void jpeg_current_strip_bounds() {
  JpegTilePlan& t = jpeg_tiles;
  const PlanRect& u = t.unit;
  const uint32_t TH = t.tile_height;
  PlanRect s = {u.x0, u.y0, u.x1, u.y1};
  switch (t.layout) {
    case PLAN_MCU_ROW_PART: break;
    case PLAN_TILE_SLICE: {
      const uint32_t r = u.y0 % TH;
      // A slice ends with its tile: with TH 256 and 96 strip rows, a unit at row 192 gives y1 =
      // 255, not 287.
      s.y1 = r + t.strip_rows > TH ? u.y0 + TH - r - 1 : u.y0 + t.strip_rows - 1;
      break;
    }
    case PLAN_TILE_ROW:
      s.x1 = u.x0 + t.strip_step > jpeg_params.width ? t.padded_width - 1 : u.x0 + t.strip_step - 1;
      s.y1 = u.y0 + TH - 1;
      break;
    default:
      s.x1 = t.padded_width - 1;
      s.y1 = u.y0 + t.strip_rows > jpeg_params.height ? t.padded_height - 1 : u.y0 + t.strip_rows - 1;
      break;
  }
  t.strip = s;
}

CodecStatus jpeg_alloc_tile_arrays(uint32_t tile_count) {
  JpegTilePlan& t = jpeg_tiles;
  const uint64_t bytes = uint64_t{tile_count} * 4;
  if (bytes > UINT32_MAX) return ERR_NO_MEMORY;
  t.byte_counts = static_cast<uint32_t*>(jpeg_alloc(static_cast<uint32_t>(bytes)));
  if (t.byte_counts == nullptr) return ERR_NO_MEMORY;
  t.offsets = static_cast<uint32_t*>(jpeg_alloc(static_cast<uint32_t>(bytes)));
  // byte_counts stays in the record, where jpeg_free_tile_arrays finds it.
  if (t.offsets == nullptr) return ERR_NO_MEMORY;
  t.count_cursor = t.byte_counts;
  t.offset_cursor = t.offsets;
  t.tiles_allocated = tile_count;
  return 0;
}

void jpeg_free_tile_arrays() {
  JpegTilePlan& t = jpeg_tiles;
  jpeg_free(t.byte_counts);
  jpeg_free(t.offsets);
  // The cursors point into the freed blocks, so they go too.
  t.byte_counts = t.offsets = t.count_cursor = t.offset_cursor = nullptr;
  t.tiles_allocated = 0;
}

// Adds up the tiles that directly follow the current one, whose own bytes are not counted. Offsets
// 100, 150, 200 with counts 50, 50, 30 and three tiles to come give 50 + 30 = 80 from the first
// tile.
void jpeg_contiguous_tile_length() {
  JpegTilePlan& t = jpeg_tiles;
  t.contiguous_run = 0;
  if (t.offsets == nullptr || t.count_cursor == nullptr) return;
  uint32_t k = static_cast<uint32_t>(t.count_cursor - t.byte_counts);
  for (uint32_t looked = 0; looked + 1 < t.tiles_to_come && k + 1 < t.tiles_allocated; ++looked, ++k) {
    if (t.offsets[k] + t.byte_counts[k] != t.offsets[k + 1]) break;
    t.contiguous_run += t.byte_counts[k + 1];
  }
}

void jpeg_copy_far(void* destination, const void* source, uint32_t bytes) {
  // The blocks may overlap; with no bytes to copy, neither pointer is used.
  if (bytes != 0) std::memmove(destination, source, bytes);
}

void* jpeg_alloc(uint32_t bytes) { return platform::heap_alloc(bytes); }
void jpeg_free(void* block) { platform::heap_free(block); }
