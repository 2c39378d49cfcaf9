// Scan drivers: edge MCUs are padded from their last valid pixel and row,
// empty ones are mid-grey, and the tile's segment ends on the last call.
#include <gtest/gtest.h>

#include "tests/codec/codec_run.h"

namespace {

class ScanDrivers : public CodecFixture {
 protected:
  // Codes one call of two H2V1 MCUs from rows of the given width; returns the bytes.
  std::vector<uint8_t> code(std::vector<std::vector<uint8_t>>& rows, uint16_t width, uint16_t count) {
    coding_tables_release();
    codec_driver.components = 3;
    JpegScanParams s{};
    s.mcus_across = 2;
    s.calls_per_tile = 1;
    s.channel_bits = {8, 8, 8, 0};
    s.sampling_h = {2, 1, 1, 0};
    s.sampling_v = {1, 1, 1, 0};
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(codec_scale_quant_table(component_sets[0].quant[c], 10, q_[c].data()), 0);
      s.quant[c] = q_[c].data();
    }
    s.dc = component_sets[0].dc;
    s.ac = component_sets[0].ac;
    s.dc[3] = s.ac[3] = nullptr;
    EXPECT_EQ(jpeg_encoder_start(&s), 0);
    MemoryOutput::start(1024);
    jpeg_params.write_fn = MemoryOutput::write;
    jpeg_stream_start();
    EXPECT_EQ(jpeg_encoder_start_scan(), 0);
    std::vector<uint8_t*> ptrs;
    for (auto& r : rows) ptrs.push_back(r.data());
    EXPECT_EQ(jpeg_encode_band(width, count, ptrs.data()), 0);
    EXPECT_EQ(jpeg_scan.calls_left, 0);
    uint8_t* buffer = jpeg_stream.buffer;
    uint16_t used = static_cast<uint16_t>(jpeg_stream.buffer_length - jpeg_stream.bytes_left);
    EXPECT_EQ(MemoryOutput::write(&buffer, -1, &used, 0), 0);
    return MemoryOutput::written;
  }
  std::array<std::array<uint8_t, 64>, 3> q_{};
};

TEST_F(ScanDrivers, EdgeMcusArePaddedAndEmptyOnesAreGrey) {
  std::vector<std::vector<uint8_t>> rows(8, std::vector<uint8_t>(32 * 3));
  for (size_t r = 0; r < 8; ++r)
    for (size_t x = 0; x < 32 * 3; ++x) rows[r][x] = static_cast<uint8_t>(r * 31 + x * 7);
  // 20 valid columns, 5 valid rows: the rest repeats column 19 and row 4.
  std::vector<std::vector<uint8_t>> padded = rows;
  for (size_t r = 0; r < 8; ++r)
    for (size_t x = 20; x < 32; ++x)
      std::copy_n(&padded[std::min<size_t>(r, 4)][19 * 3], 3, &padded[r][x * 3]);
  for (size_t r = 5; r < 8; ++r) padded[r] = padded[4];
  const std::vector<uint8_t> edge = code(rows, 20, 5);
  EXPECT_EQ(edge, code(padded, 32, 8));
  std::vector<std::vector<uint8_t>> grey(8, std::vector<uint8_t>(32 * 3, 0x80));
  EXPECT_EQ(code(rows, 0, 8), code(grey, 32, 8));
}

}  // namespace
