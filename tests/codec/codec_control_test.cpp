// The control layer over whole runs: bands, windows, tiles, restarts and
// the run's state.
#include <gtest/gtest.h>

#include "tests/codec/codec_run.h"

namespace {

class CodecControl : public CodecFixture {};

TEST_F(CodecControl, JfifRoundTripInEveryLayout) {
  const std::pair<uint16_t, uint16_t> layouts[] = {{1, 1}, {2, 1}, {2, 2}, {4, 1}};
  for (auto [h, v] : layouts) {
    SCOPED_TRACE(h * 10 + v);
    Pixels img = synthetic(77, 45, 3);
    RunOptions o;
    o.sampling_h = h;
    o.sampling_v = v;
    o.qfactor = 2;
    std::vector<uint8_t> bytes;
    ASSERT_EQ(compress_pixels(img, o, &bytes), 0);
    Pixels back;
    ASSERT_EQ(decompress_bytes(bytes, 3, o, &back), 0);
    const PixelDifference d = difference(img, back);
    EXPECT_LT(d.mean, 8.0);
  }
}

}  // namespace
