// Strip planner and tile walk: how big a strip of pixels a run hands over at a
// time, and the order in which units (one MCU row of one tile) are coded.
#pragma once
#include <cstdint>

#include "core/errors.h"

enum PlanLayout : uint16_t { PLAN_MCU_ROW_PART = 0, PLAN_TILE_SLICE = 1, PLAN_TILE_ROW = 2, PLAN_FULL_ROWS = 3 };

struct PlanRect {
  uint32_t x0, y0, x1, y1;  // inclusive
};

struct JpegTilePlan {
  uint16_t mcu_width;
  uint16_t mcu_height;
  uint16_t pixel_bits;
  uint32_t band_limit;  // widest band in pixels
  uint32_t tile_width;  // rounded up to the MCU
  uint32_t tile_height;
  uint32_t padded_width;
  uint32_t padded_height;
  uint16_t layout;
  uint32_t unit_width;
  uint32_t band_unit_width;
  uint32_t strip_step;
  uint32_t strip_rows;
  PlanRect strip;
  PlanRect unit;
  uint32_t* byte_counts;
  uint32_t* offsets;
  uint32_t* count_cursor;
  uint32_t* offset_cursor;
  uint32_t tiles_allocated;
  uint32_t tiles_to_come;
  uint32_t contiguous_run;
  uint32_t spare_memory;  // of the allowance planned by, beyond the strip's rows
};

extern JpegTilePlan& jpeg_tiles;  // a member of the codec's run record

// Plans from jpeg_params and the MCU size, pixel bits and band limit stored in jpeg_tiles.
CodecStatus jpeg_plan_strips();
// Where the walk went after a unit.
enum StripStep : int16_t { STRIP_SAME_TILE = 0, STRIP_NEW_TILE = 1, STRIP_IMAGE_DONE = 2 };
[[nodiscard]] StripStep jpeg_next_strip();
void jpeg_current_strip_bounds();

CodecStatus jpeg_alloc_tile_arrays(uint32_t tile_count);
void jpeg_free_tile_arrays();
void jpeg_contiguous_tile_length();

// No program calls it; it is part of the library.
void jpeg_copy_far(void* destination, const void* source, uint32_t bytes);
void* jpeg_alloc(uint32_t bytes);
void jpeg_free(void* block);
