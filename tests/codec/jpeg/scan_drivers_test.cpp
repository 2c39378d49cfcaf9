// Scan drivers: edge MCUs are padded from their last valid pixel and row,
// empty ones are mid-grey, and the tile's segment ends on the last call.
#include <gtest/gtest.h>

#include "platform/host/threads.h"
#include "tests/codec/codec_run.h"

namespace {

// Starts a run and its scan for one call of `across` MCUs in the layout given.
void start_coding(uint16_t across, uint16_t sampling_h, uint16_t qfactor, std::array<std::array<uint8_t, 64>, 3>& q,
                  uint16_t capacity) {
  coding_tables_release();
  codec_driver.components = 3;
  JpegScanParams s{};
  s.mcus_across = across;
  s.calls_per_tile = 1;
  s.channel_bits = {8, 8, 8, 0};
  s.sampling_h = {sampling_h, 1, 1, 0};
  s.sampling_v = {1, 1, 1, 0};
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(codec_scale_quant_table(component_sets[0].quant[c], qfactor, q[c].data()), 0);
    s.quant[c] = q[c].data();
  }
  s.dc = component_sets[0].dc;
  s.ac = component_sets[0].ac;
  s.dc[3] = s.ac[3] = nullptr;
  EXPECT_EQ(jpeg_encoder_start(&s), 0);
  MemoryOutput::start(capacity);
  jpeg_params.write_fn = MemoryOutput::write;
  jpeg_stream_start();
  EXPECT_EQ(jpeg_encoder_start_scan(), 0);
}

// Hands the sink's last buffer over: every byte coded so far.
std::vector<uint8_t> coded_bytes() {
  uint8_t* buffer = jpeg_stream.buffer;
  uint16_t used = static_cast<uint16_t>(jpeg_stream.buffer_length - jpeg_stream.bytes_left);
  EXPECT_EQ(MemoryOutput::write(&buffer, -1, &used, 0), 0);
  return MemoryOutput::written;
}

class ScanDrivers : public CodecFixture {
 protected:
  // Codes one call of two H2V1 MCUs from rows of the given width; returns the bytes.
  std::vector<uint8_t> code(std::vector<std::vector<uint8_t>>& rows, uint16_t width, uint16_t count) {
    start_coding(2, 2, 10, q_, 1024);
    std::vector<uint8_t*> ptrs;
    for (auto& r : rows) ptrs.push_back(r.data());
    EXPECT_EQ(jpeg_encode_band(width, count, ptrs.data()), 0);
    EXPECT_EQ(jpeg_scan.calls_left, 0);
    return coded_bytes();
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
    for (size_t x = 20; x < 32; ++x) std::copy_n(&padded[std::min<size_t>(r, 4)][19 * 3], 3, &padded[r][x * 3]);
  for (size_t r = 5; r < 8; ++r) padded[r] = padded[4];
  const std::vector<uint8_t> edge = code(rows, 20, 5);
  EXPECT_EQ(edge, code(padded, 32, 8));
  std::vector<std::vector<uint8_t>> grey(8, std::vector<uint8_t>(32 * 3, 0x80));
  EXPECT_EQ(code(rows, 0, 8), code(grey, 32, 8));
}

}  // namespace

namespace {

// Band units coded on worker threads: the same bytes as on one thread,
// whatever the layout, the edges, or the data that fills a chunk's buffer.
class BandThreads : public CodecFixture {
 protected:
  void TearDown() override {
    unsetenv("IMGPC_THREADS");
    CodecFixture::TearDown();
  }
  static void threads(const char* n) { setenv("IMGPC_THREADS", n, 1); }
};

Pixels noise(uint16_t w, uint16_t h, uint16_t bytes, uint32_t seed) {
  Pixels img{w, h, bytes, std::vector<uint8_t>(size_t{w} * h * bytes)};
  for (uint8_t& v : img.data) v = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
  return img;
}

TEST_F(BandThreads, CodingMatchesOneThread) {
  struct Case {
    const char* name;
    Pixels img;
    uint16_t h, v, qfactor;
  };
  Case cases[] = {
      {"1x1, partial MCUs at both edges", synthetic(1003, 37, 3), 1, 1, 5},
      {"2x1", synthetic(1021, 24, 3), 2, 1, 25},
      {"2x2", synthetic(777, 50, 3), 2, 2, 5},
      {"grey", synthetic(1029, 20, 1), 1, 1, 5},
      // Every block near its largest: the chunks' buffers fill and the scan codes the rest.
      {"noise at the finest quantiser", noise(640, 16, 3, 7), 1, 1, 1},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions o;
    o.sampling_h = c.h;
    o.sampling_v = c.v;
    o.qfactor = c.qfactor;
    o.out_capacity = 1500;
    std::vector<uint8_t> one, many;
    threads("1");
    ASSERT_EQ(compress_pixels(c.img, o, &one), 0);
    threads("8");
    ASSERT_EQ(compress_pixels(c.img, o, &many), 0);
    EXPECT_GE(worker_pool().size(), 7u);  // the bands went to the workers
    ASSERT_EQ(many, one);
  }
}

// Workers the system will not start: the run goes on with those there are,
// asks for no more, and codes the bytes of one thread.
TEST_F(BandThreads, RefusedWorkersLeaveTheBandsToThoseThereAre) {
  Pixels img = synthetic(1021, 40, 3);
  RunOptions o;
  o.out_capacity = 1500;
  std::vector<uint8_t> one;
  threads("1");
  ASSERT_EQ(compress_pixels(img, o, &one), 0);
  threads("64");  // more than the pool holds: each run asks for a start
  for (uint64_t refused : {1u, 2u}) {
    SCOPED_TRACE(refused);
    const unsigned before = worker_pool().size();
    platform::thread_fail_nth(refused);
    std::vector<uint8_t> some;
    ASSERT_EQ(compress_pixels(img, o, &some), 0);
    platform::thread_fail_nth(0);
    EXPECT_EQ(worker_pool().size(), before + refused - 1);
    EXPECT_EQ(some, one);
  }
}

// A predictor far from any quantised DC: the differences of a whole chunk
// are clamped, the next chunk, coded apart, assumes the wrong predictor, and
// the scan codes it itself.
TEST_F(BandThreads, WrongPredictorsAreCaughtAtTheSplice) {
  Pixels img = synthetic(1024, 8, 3);
  for (uint16_t y = 0; y < 8; ++y) std::fill_n(img.row(y), 3 * 8 * 20, uint8_t{250});  // bright: DC well above 0
  const auto band = [&](const char* n) {
    threads(n);
    std::array<std::array<uint8_t, 64>, 3> q{};
    start_coding(128, 1, 5, q, 4096);
    jpeg_tiles.spare_memory = 1 << 20;
    jpeg_dc_pred = {-32768, -32768, -32768, 0, 0, 0};
    std::vector<uint8_t*> ptrs;
    for (uint16_t y = 0; y < 8; ++y) ptrs.push_back(img.row(y));
    EXPECT_EQ(jpeg_encode_band(1024, 8, ptrs.data()), 0);
    return coded_bytes();
  };
  const std::vector<uint8_t> one = band("1");
  EXPECT_EQ(band("8"), one);
  EXPECT_GE(worker_pool().size(), 7u);
}

}  // namespace
