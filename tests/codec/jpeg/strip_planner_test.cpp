#include "codec/jpeg/strip_planner.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "tests/codec/codec_fixture.h"

namespace {

class StripPlanner : public CodecFixture {
 protected:
  // A run of the given size at `bits` per pixel with an MCU of mw x mh.
  void image(uint16_t w, uint16_t h, uint16_t bits, uint16_t mw, uint16_t mh, uint32_t memory) {
    codec_default_params(&jpeg_params);
    jpeg_params.width = w;
    jpeg_params.height = h;
    jpeg_params.memory = memory;
    jpeg_tiles.mcu_width = mw;
    jpeg_tiles.mcu_height = mh;
    jpeg_tiles.pixel_bits = bits;
    jpeg_tiles.band_limit = 2047u * mw;
  }
  static void expect_rect(const PlanRect& r, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    EXPECT_EQ(r.x0, x0);
    EXPECT_EQ(r.y0, y0);
    EXPECT_EQ(r.x1, x1);
    EXPECT_EQ(r.y1, y1);
  }
};

TEST_F(StripPlanner, McuRowsOfOneTileWhenTheTileDoesNotFit) {
  image(640, 480, 24, 16, 8, 100000);
  ASSERT_EQ(jpeg_plan_strips(), 0);
  EXPECT_EQ(jpeg_tiles.layout, PLAN_TILE_SLICE);
  EXPECT_EQ(jpeg_params.strip_width, 640);
  EXPECT_EQ(jpeg_params.strip_height, 48);
  EXPECT_EQ(jpeg_tiles.band_unit_width, 640u);
  expect_rect(jpeg_tiles.strip, 0, 0, 639, 47);
  expect_rect(jpeg_tiles.unit, 0, 0, 639, 7);
  // Six units make a strip; the seventh starts the next.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(jpeg_next_strip(), 0);
  jpeg_current_strip_bounds();
  expect_rect(jpeg_tiles.strip, 0, 48, 639, 95);
}

TEST_F(StripPlanner, WholeImageWhenItFits) {
  image(640, 480, 24, 16, 8, 1000000);
  ASSERT_EQ(jpeg_plan_strips(), 0);
  EXPECT_EQ(jpeg_tiles.layout, PLAN_FULL_ROWS);
  EXPECT_EQ(jpeg_params.strip_width, 640);
  EXPECT_EQ(jpeg_params.strip_height, 480);
  int units = 1;
  int16_t r;
  while ((r = jpeg_next_strip()) == 0) ++units;
  EXPECT_EQ(r, 2);
  EXPECT_EQ(units, 60);
}

TEST_F(StripPlanner, RefusalsAndTileSizes) {
  image(640, 480, 24, 16, 8, 300);
  EXPECT_EQ(jpeg_plan_strips(), ERR_TILE_MEMORY);  // one MCU needs 384 bytes
  image(640, 480, 24, 16, 8, 0);
  EXPECT_EQ(jpeg_plan_strips(), ERR_TILE_MEMORY);
  image(640, 480, 24, 16, 8, 100000);
  jpeg_params.tile_width = 24;
  EXPECT_EQ(jpeg_plan_strips(), ERR_TILE_MULTIPLE);
  image(0, 480, 24, 16, 8, 100000);
  EXPECT_EQ(jpeg_plan_strips(), ERR_TILE_SIZE);
  image(300, 20, 24, 16, 8, 100000);
  ASSERT_EQ(jpeg_plan_strips(), 0);
  EXPECT_EQ(jpeg_params.tile_width, 300);
  EXPECT_EQ(jpeg_tiles.tile_width, 304u);
  image(100, 8, 8, 16, 8, 100000);
  ASSERT_EQ(jpeg_plan_strips(), 0);
  EXPECT_EQ(jpeg_tiles.tile_width, 112u);
  expect_rect(jpeg_tiles.unit, 0, 0, 111, 7);
}

TEST_F(StripPlanner, TilesAreWalkedLeftToRightThenDown) {
  image(100, 100, 24, 8, 8, 1000000);
  jpeg_params.tile_width = jpeg_params.tile_height = 64;
  ASSERT_EQ(jpeg_plan_strips(), 0);
  std::vector<std::pair<uint32_t, uint32_t>> tiles = {{0, 0}};
  int16_t r;
  while ((r = jpeg_next_strip()) != 2)
    if (r == 1) tiles.emplace_back(jpeg_tiles.unit.x0, jpeg_tiles.unit.y0);
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {{0, 0}, {64, 0}, {0, 64}, {64, 64}};
  EXPECT_EQ(tiles, expected);
}

TEST_F(StripPlanner, CallersStripChoosesTheLayout) {
  image(640, 480, 24, 16, 8, 12345);
  jpeg_params.strip_width = 100;
  jpeg_params.strip_height = 50;
  ASSERT_EQ(jpeg_plan_strips(), 0);
  EXPECT_EQ(jpeg_tiles.layout, PLAN_MCU_ROW_PART);
  EXPECT_EQ(jpeg_params.memory, 0u);
  EXPECT_EQ(jpeg_params.strip_width, 96);
  EXPECT_EQ(jpeg_params.strip_height, 8);
  // Pieces of 96 across a 640 tile: the last one ends at the tile's edge.
  uint32_t last_x1 = 0;
  while (jpeg_next_strip() == 0 && jpeg_tiles.unit.y0 == 0) last_x1 = jpeg_tiles.unit.x1;
  EXPECT_EQ(last_x1, 639u);
  image(640, 480, 24, 16, 8, 0);
  jpeg_params.strip_width = 640;
  jpeg_params.strip_height = 7;
  EXPECT_EQ(jpeg_plan_strips(), ERR_TILE_MEMORY);
}

TEST_F(StripPlanner, NarrowMemoryGivesStripPiecesWithTheCheapestBandUnit) {
  image(640, 480, 24, 16, 8, 8 * 48 * 7);  // seven MCUs
  ASSERT_EQ(jpeg_plan_strips(), 0);
  EXPECT_EQ(jpeg_tiles.layout, PLAN_MCU_ROW_PART);
  EXPECT_EQ(jpeg_params.strip_height, 8);
  EXPECT_EQ(jpeg_params.strip_width % 16, 0);
  EXPECT_LE(jpeg_params.strip_width, 7 * 16);
  EXPECT_EQ(jpeg_tiles.unit_width % jpeg_tiles.band_unit_width, 0u);
  EXPECT_EQ(40u % (jpeg_tiles.band_unit_width / 16), 0u);
  // By hand: T = 40 MCUs, S = 7; d = 5 gives o = 5 and cost 8 x 8 x 8 = 512,
  // below d = 1 (1440), d = 2 (980) and d = 4 (1000).
  EXPECT_EQ(jpeg_params.strip_width, 80);
  EXPECT_EQ(jpeg_tiles.band_unit_width, 80u);
  EXPECT_EQ(jpeg_tiles.unit_width, 80u);
}

TEST_F(StripPlanner, HugeImagesNeverFitInOneStrip) {
  // 65535 x 65535 at 32 bits: sizes that wrap in 32 bits must still be too big.
  image(65535, 65535, 32, 16, 8, 511 * 1024);
  ASSERT_EQ(jpeg_plan_strips(), 0);
  EXPECT_NE(jpeg_tiles.layout, PLAN_FULL_ROWS);
  EXPECT_LE(uint64_t{jpeg_params.strip_width} * 4 * jpeg_params.strip_height, 511u * 1024);
  EXPECT_LE(uint32_t{jpeg_params.strip_width} * 4, 65536u);
  // A wide image whose strip row would pass 64 KB is planned again in narrower strips.
  image(30000, 100, 24, 16, 8, 4194304);
  ASSERT_EQ(jpeg_plan_strips(), 0);
  EXPECT_LE(uint32_t{jpeg_params.strip_width} * 3, 65536u);
  EXPECT_GT(jpeg_params.strip_width, 0);
  // By hand: 40, 24, 16 and 8 rows of 90000 bytes are each planned again,
  // until 8 x 65536 bytes hold no MCU row of the tile: 1365 MCUs across,
  // then T = 1875 MCUs is best cut in units of 625 (two pieces of 1250).
  EXPECT_EQ(jpeg_params.memory, 8u * 65536);
  EXPECT_EQ(jpeg_tiles.layout, PLAN_MCU_ROW_PART);
  EXPECT_EQ(jpeg_params.strip_height, 8);
  EXPECT_EQ(jpeg_params.strip_width, 20000);
  EXPECT_EQ(jpeg_tiles.band_unit_width, 10000u);
}

TEST_F(StripPlanner, TileArraysAndContiguousRuns) {
  ASSERT_EQ(jpeg_alloc_tile_arrays(4), 0);
  const uint32_t offsets[] = {100, 150, 400, 450}, counts[] = {50, 20, 50, 10};
  std::copy(std::begin(offsets), std::end(offsets), jpeg_tiles.offsets);
  std::copy(std::begin(counts), std::end(counts), jpeg_tiles.byte_counts);
  jpeg_tiles.tiles_to_come = 4;
  jpeg_contiguous_tile_length();
  EXPECT_EQ(jpeg_tiles.contiguous_run, 20u);  // tile 1 follows tile 0; tile 2 does not follow tile 1
  jpeg_tiles.count_cursor += 2;
  jpeg_tiles.tiles_to_come = 2;
  jpeg_contiguous_tile_length();
  EXPECT_EQ(jpeg_tiles.contiguous_run, 10u);
  jpeg_free_tile_arrays();
  EXPECT_EQ(jpeg_tiles.byte_counts, nullptr);
  platform::heap_fail_nth(2);
  EXPECT_EQ(jpeg_alloc_tile_arrays(4), ERR_NO_MEMORY);
  jpeg_free_tile_arrays();
}

}  // namespace
