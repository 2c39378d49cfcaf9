// Format and quality: the Qfactor, sampling and half-height settings each
// number and preset gives, and the refusals.
#include <gtest/gtest.h>

#include "codec/codec.h"
#include "core/errors.h"

namespace {

// Checks how codec_set_format turns a format, a quality number and a third argument into the
// fields of the global codec_driver. Calls inside a test's loop follow each other with no
// codec_reset between them, so a setting left over from the previous case would fail the next one.
class OutputFormat : public ::testing::Test {
 protected:
  void SetUp() override { codec_reset(); }
};

struct Expect {
  int16_t format, q;
  int16_t stored;
  int sampling;  // 0: 2x1, 1: 1x1, 2: 2x2
  int16_t half;
};

TEST_F(OutputFormat, QualityMapsToStoredValueSamplingAndHalfHeight) {
  // For format 0, q from 0 to 100 is stored as q + 6 (48 gives 54), and above 100 as q / 2 rounded
  // down with half height on (101 gives 50). The rows sit on both sides of each sampling change:
  // 7/8, 48/49, 94/95. Formats 1 and 2 store q unchanged.
  const Expect cases[] = {
      {0, 0, 6, 1, 0},     {0, 7, 13, 1, 0},   {0, 8, 14, 0, 0},    {0, 48, 54, 0, 0},  {0, 49, 55, 2, 0},
      {0, 94, 100, 2, 0},  {0, 95, 101, 0, 0}, {0, 100, 106, 0, 0}, {0, 101, 50, 0, 1}, {0, 255, 127, 0, 1},
      {1, 255, 255, 0, 0}, {1, 0, 0, 0, 0},    {2, 77, 77, 0, 0},   {0, -1, 5, 1, 0},   {0, -2, 5, 0, 0},
      {0, -3, 15, 0, 0},   {0, -4, 30, 0, 0},  {0, -5, 51, 2, 0},   {0, -6, 110, 2, 0}, {0, -7, 55, 0, 1},
      {0, -8, 93, 0, 1},   {0, -9, 93, 0, 1},
  };
  for (const Expect& e : cases) {
    SCOPED_TRACE(testing::Message() << "format " << e.format << " q " << e.q);
    ASSERT_EQ(codec_set_format(e.format, e.q, 0), ERR_OK);
    EXPECT_EQ(codec_driver.quality, e.stored);
    // 2x1 has no flag of its own: it is both flags clear.
    EXPECT_EQ(codec_driver.sample_1x1, e.sampling == 1 ? 1 : 0);
    EXPECT_EQ(codec_driver.sample_2x2, e.sampling == 2 ? 1 : 0);
    EXPECT_EQ(codec_driver.half_height, e.half);
  }
}

TEST_F(OutputFormat, ContainerFlagsByFormat) {
  // korv_output, jtif, jfif_markers for formats 0..6
  const int16_t expected[7][3] = {{1, 0, 1}, {0, 0, 1}, {0, 1, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 1}, {0, 1, 0}};
  for (int16_t f = 0; f < 7; ++f) {
    ASSERT_EQ(codec_set_format(f, 20, 1), ERR_OK);
    EXPECT_EQ(codec_driver.korv_output, expected[f][0]) << f;
    EXPECT_EQ(codec_driver.jtif, expected[f][1]) << f;
    EXPECT_EQ(codec_driver.jfif_markers, expected[f][2]) << f;
    EXPECT_EQ(codec_driver.no_palette, f == 0 ? 0 : 1) << f;
    EXPECT_EQ(codec_driver.components, 3);
    EXPECT_EQ(codec_driver.bits, 24);
  }
  // Format 0 kept its palette with 1 as the third argument; 2 turns it off.
  EXPECT_EQ(codec_set_format(0, 20, 2), ERR_OK);
  EXPECT_TRUE(codec_driver.no_palette);
}

TEST_F(OutputFormat, RefusalsLeaveTheResetInPlace) {
  // Set beforehand so that the refused call can be seen to clear it.
  codec_driver.top_down = true;
  EXPECT_EQ(codec_set_format(7, 20, 0), ERR_BAD_FORMAT);
  EXPECT_FALSE(codec_driver.top_down);
  EXPECT_EQ(codec_driver.quality, 4);
  for (int16_t f = 0; f < 7; ++f) {
    // 256 and -10 lie just outside the range format 0 accepts, -9 to 255.
    EXPECT_EQ(codec_set_format(f, 256, 0), ERR_QFACTOR) << f;
    EXPECT_EQ(codec_set_format(f, -10, 0), ERR_QFACTOR) << f;
  }
  // The negative presets that format 0 takes are refused for format 1.
  for (int16_t q = -9; q <= -1; ++q) EXPECT_EQ(codec_set_format(1, q, 0), ERR_QFACTOR) << q;
}

}  // namespace
