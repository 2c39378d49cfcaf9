/*
 * Checks PCX run-length coding in both directions against short byte strings coded by hand. The
 * encoding tests run in memory through a helper that sizes the buffers, while the decoding tests
 * write the coded bytes to a scratch file and read them through a handle. Decoder state outlives a
 * call, so the fixture resets it after each test.
 */
#include "formats/pcx/pcx_rle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_io.h"
#include "platform/memory/heap.h"
#include "tests/support/scratch_dir.h"

namespace {

std::vector<uint8_t> bytes(std::initializer_list<int> v) { return {v.begin(), v.end()}; }

std::vector<uint8_t> encode(const std::vector<uint8_t>& line, uint16_t length) {
  std::vector<uint8_t> src = line;
  // An odd length makes the encoder take one byte past the line, so the source must extend beyond
  // it.
  src.resize(length + 2, 0);
  std::vector<uint8_t> out(2 * (length + 2));
  out.resize(pcx_rle_encode_line(src.data(), out.data(), length));
  return out;
}

TEST(PcxRle, EncodesLinesOnTheirOwn) {
  // A count byte holds at most 63, so 100 zeros split into 63 (0xFF) and 37 (0xE5 = 0xC0 + 37).
  EXPECT_EQ(encode(std::vector<uint8_t>(100, 0), 100), bytes({0xFF, 0x00, 0xE5, 0x00}));
  // Bytes from 0xC0 up would read as counts, so 0xC5 needs a run of one; 0x3F stands alone.
  EXPECT_EQ(encode({0xC5, 0x3F}, 2), bytes({0xC1, 0xC5, 0x3F}));
  // An odd line codes one more byte.
  EXPECT_EQ(encode({1, 2, 3, 4}, 3), bytes({1, 2, 3, 4}));
  EXPECT_EQ(pcx_rle_put_run(9, 0, nullptr), 0);
}

class PcxRleDecode : public ::testing::Test {
 protected:
  void TearDown() override {
    pcx_rle_read_end();
    file_io_reset();
    pcx_stream_reset();
    platform::heap_reset();
  }
  int open(const std::string& coded) {
    handle_ = file_open(dir_.write("f", coded), FILE_READ_ONLY, FILE_PERM_READ);
    return handle_;
  }
  ~PcxRleDecode() override { file_close(handle_); }
  ScratchDir dir_;
  int handle_ = -1;
};

TEST_F(PcxRleDecode, RunsCarryIntoTheNextLine) {
  // Five 7s, then 1 and 2: the first line uses three 7s, the second the other two and the 1.
  int h = open(std::string("\xC5\x07\x01\x02", 4));
  ASSERT_TRUE(pcx_rle_read_begin());
  std::vector<uint8_t> a(3), b(3), c(3, 0xEE);
  EXPECT_EQ(pcx_rle_decode_line(a.data(), h, 3), 3);
  EXPECT_EQ(pcx_rle_decode_line(b.data(), h, 3), 3);
  EXPECT_EQ(a, bytes({7, 7, 7}));
  EXPECT_EQ(b, bytes({7, 7, 1}));
  // The file ends: what is left is cleared.
  EXPECT_EQ(pcx_rle_decode_line(c.data(), h, 3), 1);
  EXPECT_EQ(c, bytes({2, 0, 0}));
}

TEST_F(PcxRleDecode, BufferHalvesUntilMemoryIsFound) {
  // 4096 fits the 5000-byte budget, while the next power of two, 8192, does not.
  platform::heap_set_budget(5000);
  ASSERT_TRUE(pcx_rle_read_begin());
  EXPECT_EQ(file_read_buffer.capacity, 4096);
  pcx_rle_read_end();
  platform::heap_set_budget(0);
}

TEST_F(PcxRleDecode, StreamDecoderKeepsItsRunAndBlock) {
  // With 2-byte blocks the count 0xC2 ends one block and its value 0x06 starts the next.
  int h = open(std::string("\xC4\x09\x05\xC2\x06", 5));
  std::vector<uint8_t> block(2), out(3);
  pcx_stream_reset();
  EXPECT_EQ(pcx_rle_decode_stream(h, out.data(), 3, block.data(), 2), 3);
  EXPECT_EQ(out, bytes({9, 9, 9}));
  EXPECT_EQ(pcx_rle_decode_stream(h, out.data(), 3, block.data(), 2), 3);
  EXPECT_EQ(out, bytes({9, 5, 6}));
}

}  // namespace
