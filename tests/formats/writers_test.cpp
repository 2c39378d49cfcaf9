// The GIF, PCX and BMP writers: header fields, palettes of each depth, and refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/line_convert.h"
#include "core/optimize.h"
#include "core/palette_choice.h"
#include "core/storage.h"
#include "formats/bmp/bmp_writer.h"
#include "formats/gif/gif_lzw.h"
#include "formats/gif/gif_writer.h"
#include "formats/pcx/pcx_writer.h"
#include "tests/core/machine_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

// Lowest byte first. The caller must make sure four bytes are there, as operator[] does not check.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24;
}

class WritersTest : public MachineTest {
 protected:
  // The record is released first, then the file and LZW state is reset so that nothing carries
  // over to the next test. The base fixture is taken down last.
  void TearDown() override {
    bitmap_free(bm_);
    file_io_reset();
    gif_lzw_reset();
    MachineTest::TearDown();
  }
  // An 8-bit record whose pixel at x is x % colours, with the given palette.
  void make8(int width, int height, int colours, const std::function<void(int, uint8_t*)>& entry) {
    bitmap_init(bm_, width, height, 8);
    ASSERT_EQ(bitmap_allocate(bm_, STORE_ANY), ERR_OK);
    // Fills all 256 entries even when the pixels use fewer colours. The callback gets a pointer to
    // the entry's three bytes.
    for (int i = 0; i < 256; ++i) entry(i, &bm_.Palette[i * 3]);
    std::vector<uint8_t> row(bm_.BytesPerLine);
    for (int y = 0; y < height; ++y) {
      // The pattern moves one index per row: with 64 colours, pixel 63 of row 1 is 64 % 64 = 0.
      // Padding bytes stay zero.
      for (int x = 0; x < width; ++x) row[x] = static_cast<uint8_t>((x + y) % colours);
      EXPECT_GE(bitmap_put_row(bm_, row.data(), y, bm_.BytesPerLine), 0);
    }
  }
  BitMap bm_;
  ScratchDir dir_;
};

// The picture is one pixel wide because its row takes 1 byte at 4 or 8 bits and 3 at 24, all
// padded to 4, so the pixel data is 12 bytes at any of these depths.
TEST_F(WritersTest, BmpHeadersTellTheFilesLengthAndPixelOffset) {
  make8(1, 3, 2, [](int i, uint8_t* e) { e[0] = e[1] = e[2] = static_cast<uint8_t>(i); });
  for (int kind : {BMP_KIND_WINDOWS, BMP_KIND_OS2})
    for (int bits : {4, 8, 24}) {
      const std::string path = dir_.file("k" + std::to_string(kind) + "b" + std::to_string(bits));
      ASSERT_EQ(bmp_save(path.c_str(), bm_, bits, kind), ERR_OK);
      const std::vector<uint8_t> b = file_bytes(path);
      const uint32_t info = kind == BMP_KIND_WINDOWS ? 40 : 12;
      // Windows palette entries take four bytes, OS/2 entries three. An 8-bit OS/2 file thus has
      // its pixels at 14 + 12 + 768 = 794.
      const uint32_t palette = bits == 24 ? 0 : (1u << bits) * (kind == BMP_KIND_WINDOWS ? 4 : 3);
      EXPECT_EQ(le32(b, 2), b.size());
      EXPECT_EQ(le32(b, 10), 14 + info + palette);
      EXPECT_EQ(b.size() - le32(b, 10), 3u * 4) << "rows of one pixel take 4 bytes";
    }
}

TEST_F(WritersTest, BmpPalettesOfEachRecord) {
  // A 1-bit record at 8 bits: entry 0 black, every other white.
  bitmap_init(bm_, 8, 1, 1);
  ASSERT_EQ(bitmap_allocate(bm_, STORE_ANY), ERR_OK);
  const std::string one = dir_.file("one.bmp");
  ASSERT_EQ(bmp_save(one.c_str(), bm_, 8, BMP_KIND_WINDOWS), ERR_OK);
  std::vector<uint8_t> b = file_bytes(one);
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 54, b.begin() + 58), (std::vector<uint8_t>{0, 0, 0, 0}));
  // The palette starts at 14 + 40 = 54, so this is entry 255, at 54 + 255 * 4. It shows that the
  // filling reaches the end of the table.
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 58 + 254 * 4, b.begin() + 62 + 254 * 4),
            (std::vector<uint8_t>{255, 255, 255, 0}));
  bitmap_free(bm_);

  // An 8-bit grey ramp at 4 bits keeps index / 16 under the ramp 16 i.
  make8(32, 1, 256, [](int i, uint8_t* e) { e[0] = e[1] = e[2] = static_cast<uint8_t>(i); });
  std::vector<uint8_t> row(bm_.BytesPerLine);
  // Steps of 8 put two neighbouring pixels in each sixteenth of the ramp, so both halves of a
  // packed byte are equal.
  for (int x = 0; x < 32; ++x) row[x] = static_cast<uint8_t>(x * 8);
  EXPECT_GE(bitmap_put_row(bm_, row.data(), 0, bm_.BytesPerLine), 0);
  const std::string grey = dir_.file("grey.bmp");
  ASSERT_EQ(bmp_save(grey.c_str(), bm_, 4, BMP_KIND_OS2), ERR_OK);
  b = file_bytes(grey);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(b[26 + i * 3], 16 * i);
  // The palette starts at 26 and takes 16 * 3 = 48 bytes. Pixels 2 and 3 are 16 and 24, both index
  // 1, which gives 11h; the last two, 240 and 248, give FFh.
  EXPECT_EQ(b[26 + 48], 0x00);
  EXPECT_EQ(b[26 + 48 + 1], 0x11);
  EXPECT_EQ(b[26 + 48 + 15], 0xFF);
}

// Distinct hues over 64 entries: a 4-bit file holds the record's 16-colour
// reduction (through 24 bits), not index / 16 under a grey ramp.
TEST_F(WritersTest, FourBitFilesOfManyColoursHoldTheReduction) {
  // Two bits of the index go to each component, in steps of 85: 27 is 01 10 11 in binary, so red
  // is 255, green 170 and blue 85. The first 64 entries are therefore all different.
  auto hue = [](int i, uint8_t* e) {
    e[0] = static_cast<uint8_t>((i & 3) * 85);
    e[1] = static_cast<uint8_t>((i >> 2 & 3) * 85);
    e[2] = static_cast<uint8_t>((i >> 4 & 3) * 85);
  };
  make8(64, 8, 64, hue);
  BitMap deep, reduced;
  bitmap_init(deep, 64, 8, 24);
  ASSERT_EQ(bitmap_allocate(deep, STORE_ANY), ERR_OK);
  for (int y = 0; y < 8; ++y) {
    uint8_t row[64 * 3];
    // Uses the same (x + y) % 64 as make8, so the 24-bit record shows the same picture as the
    // indexed one.
    for (int x = 0; x < 64; ++x) hue((x + y) % 64, row + 3 * x);
    EXPECT_GE(bitmap_put_row(deep, row, y, deep.BytesPerLine), 0);
  }
  // The expected result comes from the same reduction method and colour count, so the test holds
  // whichever method is set.
  ASSERT_EQ(optimize_bitmap(deep, reduced, bitmap_reduce_method, 16), ERR_OK);

  const std::string path = dir_.file("many.bmp");
  ASSERT_EQ(bmp_save(path.c_str(), bm_, 4, BMP_KIND_WINDOWS), ERR_OK);
  const std::vector<uint8_t> b = file_bytes(path);
  const uint8_t* palette = &b[54];
  for (int y = 0; y < 8; ++y) {  // file rows are bottom first; the record's row 0 is its top
    uint8_t want[64];
    EXPECT_GE(bitmap_get_row(reduced, want, y, 64), 0);
    for (int x = 0; x < 64; ++x) {
      // 64 pixels at 4 bits fill 32 bytes, so rows need no padding. The even pixel is in the high
      // half: x = 5 is the low half of byte 2.
      const uint8_t packed = b[le32(b, 10) + (7 - y) * 32 + x / 2];
      const int index = x & 1 ? packed & 15 : packed >> 4;
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(palette[index * 4 + 2 - c], reduced.Palette[want[x] * 3 + c]) << x << "," << y;
    }
  }
  bitmap_free(deep);
  bitmap_free(reduced);
}

TEST_F(WritersTest, RefusalsMakeNoFile) {
  bitmap_init(bm_, 4, 4, 2);
  ASSERT_EQ(bitmap_allocate(bm_, STORE_ANY), ERR_OK);
  const std::string path = dir_.file("none");
  EXPECT_EQ(bmp_save(path.c_str(), bm_, 24, BMP_KIND_WINDOWS), ERR_UNSUPPORTED) << "2-bit at 24 bits";
  EXPECT_EQ(bmp_save(path.c_str(), bm_, 16, BMP_KIND_WINDOWS), ERR_UNSUPPORTED);
  EXPECT_EQ(pcx_save(path.c_str(), bm_, 2), ERR_UNSUPPORTED);
  EXPECT_EQ(gif_save(path.c_str(), bm_, 4), ERR_UNSUPPORTED);
  BitMap empty;
  bitmap_init(empty, 0, 5, 8);
  EXPECT_EQ(gif_save(path.c_str(), empty, 8), ERR_UNSUPPORTED);
  BitMap unallocated;
  bitmap_init(unallocated, 5, 5, 8);
  // This record has valid dimensions but no storage, so it gets a different code from the
  // zero-width one above.
  EXPECT_EQ(gif_save(path.c_str(), unallocated, 8), ERR_NO_STORAGE);
  // All the refused calls used this one path, so a single check covers them.
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(WritersTest, FailedWritesAreReported) {
  make8(300, 40, 256, [](int i, uint8_t* e) { e[0] = e[1] = e[2] = static_cast<uint8_t>(i); });
  EXPECT_EQ(gif_save("/dev/full", bm_, 8), ERR_WRITE);
  EXPECT_EQ(pcx_save("/dev/full", bm_, 8), ERR_WRITE);
  EXPECT_EQ(bmp_save("/dev/full", bm_, 24, BMP_KIND_WINDOWS), ERR_WRITE);
  // Opening already reports the failed write, so a caller has to check the returned value before
  // using it as a handle.
  EXPECT_EQ(bmp_writer_open("/dev/full", 10, 10, BMP_KIND_WINDOWS), ERR_WRITE);
}

TEST_F(WritersTest, PcxLineLengthsAndPalettes) {
  // Lengths are rounded up to whole bytes and then to an even number: 101 pixels at 4 bits need 51
  // bytes and get 52, at 1 bit 13 and get 14. At 24 bits the length is that of one colour plane.
  EXPECT_EQ(pcx_plane_bytes(101, 8), 102);
  EXPECT_EQ(pcx_plane_bytes(101, 24), 102);
  EXPECT_EQ(pcx_plane_bytes(101, 4), 52);
  EXPECT_EQ(pcx_plane_bytes(101, 1), 14);

  // At 1 bit each entry's luminance decides: entry 0 is white, entry 1 black.
  make8(8, 1, 2, [](int i, uint8_t* e) { e[0] = e[1] = e[2] = i == 0 ? 250 : 5; });
  const std::string one = dir_.file("one.pcx");
  ASSERT_EQ(pcx_save(one.c_str(), bm_, 1), ERR_OK);
  std::vector<uint8_t> b = file_bytes(one);
  // The header palette is black then white although the record has them the other way round, so
  // the pixel bits are turned over to match.
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 16, b.begin() + 22), (std::vector<uint8_t>{0, 0, 0, 255, 255, 255}));
  // Pixels 0,1,0,1,... -> bits 10101010 = AAh, then the pad byte 0.
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 128, b.end()), (std::vector<uint8_t>{0xAA, 0x00}));
  bitmap_free(bm_);

  // An 8-bit grey ramp at 4 bits: the header ramp 17 i, each index's high nibble.
  make8(2, 1, 256, [](int i, uint8_t* e) { e[0] = e[1] = e[2] = static_cast<uint8_t>(i); });
  const uint8_t pixels[4] = {0x35, 0xF0, 0, 0};
  EXPECT_GE(bitmap_put_row(bm_, pixels, 0, bm_.BytesPerLine), 0);
  const std::string grey = dir_.file("grey.pcx");
  ASSERT_EQ(pcx_save(grey.c_str(), bm_, 4), ERR_OK);
  b = file_bytes(grey);
  // Steps of 17 bring entry 15 to 255, unlike the steps of 16 in the BMP file.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(b[16 + i * 3], 17 * i);
  // 35h and F0h keep their high halves 3 and F, packed as 3Fh. PCX marks a run with the two top
  // bits, which are clear here, so the byte is stored as it is. The zero makes the length even.
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 128, b.end()), (std::vector<uint8_t>{0x3F, 0x00}));
  bitmap_free(bm_);

  // A 1-bit record of any two colours is told as black and white in the
  // header of a deeper file.
  bitmap_init(bm_, 8, 1, 1);
  ASSERT_EQ(bitmap_allocate(bm_, STORE_ANY), ERR_OK);
  // Gives entries (40, 70, 100) and (130, 160, 190), neither black nor white, so a palette copied
  // through would be noticed.
  for (int i = 0; i < 6; ++i) bm_.Palette[i] = static_cast<uint8_t>(40 + 30 * i);
  std::vector<uint8_t> black_white(48, 0);
  std::fill_n(black_white.begin() + 3, 3, 255);
  for (int depth : {4, 8, 24}) {
    const std::string deeper = dir_.file("bilevel" + std::to_string(depth) + ".pcx");
    ASSERT_EQ(pcx_save(deeper.c_str(), bm_, depth), ERR_OK);
    b = file_bytes(deeper);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 16, b.begin() + 64), black_white) << depth << " bits";
  }
}

// The row writers make the files the whole-image writers make of the same pixels.
TEST_F(WritersTest, RowWritersMatchTheWholeImageWriters) {
  bitmap_init(bm_, 5, 3, 24);
  bm_.ColorOrder = COLOR_ORDER_BGR;
  bm_.Origin = ORIGIN_BOTTOM_LEFT;
  ASSERT_EQ(bitmap_allocate(bm_, STORE_ANY), ERR_OK);
  // Five 24-bit pixels take 15 bytes, padded to 16. The BGR order and bottom-left origin set above
  // match a BMP file, so this buffer can go to the row writer unchanged.
  std::vector<uint8_t> rows(3 * 16, 0);  // padded rows, bottom line first
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; i < 15; ++i) rows[r * 16 + i] = static_cast<uint8_t>(r * 50 + i * 13);
    EXPECT_GE(bitmap_put_row(bm_, &rows[r * 16], r, bm_.BytesPerLine), 0);
  }
  for (int kind : {BMP_KIND_WINDOWS, BMP_KIND_OS2}) {
    const std::string whole = dir_.file("whole.bmp"), streamed = dir_.file("streamed.bmp");
    ASSERT_EQ(bmp_save(whole.c_str(), bm_, 24, kind), ERR_OK);
    int h = bmp_writer_open(streamed.c_str(), 5, 3, kind);
    ASSERT_GT(h, 0);
    EXPECT_EQ(bmp_writer_write_rows(h, rows.data(), 3), ERR_OK);
    // The commit comes before the close, while the handle is still valid.
    EXPECT_TRUE(file_commit(h));
    bmp_writer_close(h);
    EXPECT_EQ(file_bytes(whole), file_bytes(streamed)) << kind;
  }
  // The three-plane writer takes unpadded B, G, R rows top line first.
  std::vector<uint8_t> top_first;
  // Walks the rows backwards to put the top line first and copies 15 of the 16 bytes, dropping the
  // padding.
  for (int r = 2; r >= 0; --r) top_first.insert(top_first.end(), &rows[r * 16], &rows[r * 16 + 15]);
  const std::string whole = dir_.file("whole.pcx"), streamed = dir_.file("streamed.pcx");
  ASSERT_EQ(pcx_save(whole.c_str(), bm_, 24), ERR_OK);
  int h = pcx_writer24_open(streamed.c_str(), 5, 3, 24, nullptr);
  ASSERT_GT(h, 0);
  EXPECT_EQ(pcx_writer24_write_rows(h, top_first.data(), 3), ERR_OK);
  EXPECT_TRUE(file_commit(h));
  pcx_writer24_close(h);
  EXPECT_EQ(file_bytes(whole), file_bytes(streamed));
}

}  // namespace
