/*
 * Checks the GIF LZW coder with exact bytes for one pixel, noise sent through encoder and decoder,
 * and hand-made streams that end well or badly. The encode helper writes pixels from a bitmap to a
 * scratch file and returns its bytes; decode does the reverse, one pixel per call. A decoder run
 * starts with a call whose second argument is 1 and goes on with 0, using the same table and stack
 * throughout, between file_buffer_begin and file_buffer_end. Decoder state is global, so the
 * fixture resets it after each test.
 */
#include "formats/gif/gif_lzw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/storage.h"
#include "tests/core/machine_fixture.h"
#include "tests/support/scratch_dir.h"

namespace {

std::string file_bytes(const std::string& path) {
  std::string bytes;
  int h = file_open(path, FILE_READ_ONLY, FILE_PERM_READ);
  char buf[4096];
  // Only the bytes really read are appended, which matters for the short last piece; a count of 0
  // ends the loop.
  for (uint16_t got; (got = file_read(h, buf, sizeof buf)) > 0;) bytes.append(buf, got);
  file_close(h);
  return bytes;
}

class GifLzwTest : public MachineTest {
 protected:
  void TearDown() override {
    file_io_reset();
    gif_lzw_reset();
    MachineTest::TearDown();
  }

  // The sub-blocks (up to the terminator) that the encoder writes for pixels.
  std::string encode(const std::vector<uint8_t>& pixels, int width, int height) {
    BitMap bm;
    bitmap_init(bm, width, height, 8);
    bm.Origin = ORIGIN_TOP_LEFT;
    EXPECT_EQ(bitmap_allocate(bm, STORE_ANY), ERR_OK);
    for (int y = 0; y < height; ++y) EXPECT_GE(bitmap_put_row(bm, pixels.data() + y * width, y, width), 0);
    std::string path = dir_.file("data");
    int h = file_open(path, FILE_CREATE_READ_WRITE, FILE_PERM_READ_WRITE);
    std::vector<int32_t> hash(GIF_HASH_SIZE);
    std::vector<uint16_t> codes(GIF_HASH_SIZE);
    // For 8-bit pixels the first code width is 9 bits, since the clear and end codes 256 and 257
    // need one bit more than a pixel.
    EXPECT_EQ(gif_lzw_encode(9, h, bm, hash, codes), ERR_OK);
    file_close(h);
    bitmap_free(bm);
    return file_bytes(path);
  }

  // Decodes count pixels from sub-block bytes; the last result (pixel or code) in *last.
  std::vector<uint8_t> decode(const std::string& blocks, int root, size_t count, int* last) {
    std::string path = dir_.write("in", blocks);
    int h = file_open(path, FILE_READ_ONLY, FILE_PERM_READ);
    // The constants give sizes in bytes, so they are divided by 4 for table entries and by 2 for
    // stack codes.
    std::vector<GifLzwEntry> table(GIF_TABLE_BYTES / 4);
    std::vector<uint16_t> stack(GIF_CODE_STACK_BYTES / 2);
    file_buffer_begin();
    std::vector<uint8_t> out;
    *last = gif_lzw_decode(h, 1, root, table, stack, nullptr);
    // A failed start skips the loop and leaves its code in *last. When count pixels arrive first,
    // *last stays 0 and the end code is not read.
    while (*last == 0 && out.size() < count) {
      int v = gif_lzw_decode(h, 0, root, table, stack, nullptr);
      if (v < 0) {
        *last = v;
        break;
      }
      out.push_back(static_cast<uint8_t>(v));
    }
    file_buffer_end();
    file_close(h);
    return out;
  }

  ScratchDir dir_;
};

TEST_F(GifLzwTest, OnePixelIsClearPixelEndInOneBlock) {
  // Codes of 9 bits, low bits first: 256 + (5 << 9) + (257 << 18) = 0x04040B00, stored as 00 0B 04
  // 04 behind the length 4. No terminator follows.
  EXPECT_EQ(encode({5}, 1, 1), std::string("\x04\x00\x0B\x04\x04", 5));
}

TEST_F(GifLzwTest, RoundTripsAcrossTableResets) {
  // Noise fills the 4096-entry table several times over.
  std::vector<uint8_t> pixels(200 * 150);
  uint32_t seed = 1;
  // Unsigned arithmetic wraps at 32 bits, so the fixed seed gives the same noise in each run.
  for (auto& p : pixels) p = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
  std::string data = encode(pixels, 200, 150);
  int last = 0;
  EXPECT_EQ(decode(data, 8, pixels.size(), &last), pixels);
  EXPECT_EQ(last, 0);
  // Every sub-block but the last holds 254 bytes.
  EXPECT_EQ(static_cast<uint8_t>(data[0]), 254);
}

TEST_F(GifLzwTest, ClearCodeFollowsCode4095) {
  std::vector<uint8_t> pixels(100000);
  uint32_t seed = 7;
  for (auto& p : pixels) p = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
  std::string data = encode(pixels, 1000, 100);
  // Decoding watches the table: it fills to 4096, then a clear restarts at width 9.
  int last = 0;
  std::string path = dir_.write("in", data);
  int h = file_open(path, FILE_READ_ONLY, FILE_PERM_READ);
  std::vector<GifLzwEntry> table(4096);
  std::vector<uint16_t> stack(16384);
  file_buffer_begin();
  ASSERT_EQ(gif_lzw_decode(h, 1, 8, table, stack, nullptr), 0);
  bool saw_full = false, saw_restart = false;
  for (size_t i = 0; i < pixels.size(); ++i) {
    last = gif_lzw_decode(h, 0, 8, table, stack, nullptr);
    ASSERT_EQ(last, pixels[i]) << i;
    // Width 9 counts only once the table has been full, because the stream also starts at 9; after
    // that it can come only from a clear code.
    if (gif_lzw_decoder.next_code == 4096) saw_full = true;
    if (saw_full && gif_lzw_decoder.width == 9) saw_restart = true;
  }
  EXPECT_TRUE(saw_full && saw_restart);
  // All pixels have been taken, so the next code must be the end code.
  EXPECT_EQ(gif_lzw_decode(h, 0, 8, table, stack, nullptr), GIF_END_OF_IMAGE);
  file_buffer_end();
  file_close(h);
}

// Root size 2: clear 4, end 5, codes of 3 bits to start.
TEST_F(GifLzwTest, DecodesHandMadeStreams) {
  // Without a terminator, 0x8C holds the codes 4 and 1 and two bits of a third, so one pixel comes
  // out before ERR_READ.
  struct Case {
    const char* name;
    std::string blocks;
    std::vector<uint8_t> pixels;
    int last;
  };
  // Codes 4,1,6(=1,1 KwKwK),5 at 3 bits, LSB first: 100 001 110 101 -> bits
  // 0b101110001100 -> bytes 0x8C 0x0B.
  const Case cases[] = {
      {"one block", std::string("\x02\x8C\x0B\x00", 4), {1, 1, 1}, GIF_END_OF_IMAGE},
      {"codes split over one-byte blocks", std::string("\x01\x8C\x01\x0B\x00", 5), {1, 1, 1}, GIF_END_OF_IMAGE},
      {"data ends without terminator", std::string("\x01\x8C", 2), {1}, ERR_READ},
      {"block shorter than its length", std::string("\x05\x8C", 2), {}, ERR_READ},
      // 4, 7 (above next = 6) -> invalid.
      {"code beyond the table", std::string("\x01\x3C\x00", 3), {}, ERR_BAD_FORMAT},
      // 4, 6: a string must start with a root code.
      {"string starts with a table code", std::string("\x01\x34\x00", 3), {}, ERR_BAD_FORMAT},
  };
  for (const Case& c : cases) {
    int last = 0;
    // The limit of 100 is above the pixel count of each case, so decoding runs on to the end code
    // or the error.
    EXPECT_EQ(decode(c.blocks, 2, 100, &last), c.pixels) << c.name;
    EXPECT_EQ(last, c.last) << c.name;
    // A case may stop in the middle of a stream, so the decoder is cleared before the next one.
    gif_lzw_reset();
  }
}

TEST_F(GifLzwTest, RootSizeOutsideTwoToEightIsRefused) {
  // Root 11 would still start within GIF's 12-bit code limit, yet it is refused: pixels have at
  // most 8 bits.
  for (int root : {0, 1, 9, 11, 12}) {
    int last = 0;
    decode("\x00", root, 1, &last);
    EXPECT_EQ(last, ERR_BAD_FORMAT) << root;
  }
}

}  // namespace
