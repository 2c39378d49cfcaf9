#include "codec/drivers/compress_driver.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "codec/drivers/compress_doors.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "formats/compress_source.h"
#include "platform/screen/keyboard.h"
#include "tests/codec/codec_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tga_bytes.h"

namespace {

// A TGA file of img (rows top first) stored in the order and coding asked for.
std::string tga_of(const Pixels& img, bool top_down, bool run_length, uint8_t depth = 24, TgaSpec spec = {}) {
  spec.type = static_cast<uint8_t>(depth == 8 ? (run_length ? 11 : 3) : (run_length ? 10 : 2));
  spec.width = img.width;
  spec.height = img.height;
  spec.depth = depth;
  spec.descriptor = top_down ? 0x20 : 0;
  std::vector<uint8_t> pixels;
  for (uint16_t i = 0; i < img.height; ++i) {
    const size_t y = top_down ? i : img.height - 1u - i;
    const uint8_t* row = img.data.data() + y * img.width * img.bytes;
    pixels.insert(pixels.end(), row, row + size_t{img.width} * img.bytes);
  }
  std::string map(size_t{spec.map_length} * ((spec.map_entry_bits + 7) / 8), '\0');
  for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<char>(i * 7);  // colours, not greys
  return tga_header(spec) + map + (run_length ? tga_rle_encode(pixels, img.bytes) : tga_bytes(pixels));
}

Pixels even_rows(const Pixels& img) {
  Pixels half{img.width, static_cast<uint16_t>(img.height / 2), img.bytes, {}};
  for (uint16_t y = 0; y < half.height; ++y) {
    const uint8_t* row = img.data.data() + size_t{2u * y} * img.width * img.bytes;
    half.data.insert(half.data.end(), row, row + size_t{img.width} * img.bytes);
  }
  return half;
}

class CompressDriver : public CodecFixture {
 protected:
  void TearDown() override {
    compress_source_reset();
    file_io_reset();
    platform::keyboard_reset();
    CodecFixture::TearDown();
  }
  // Compresses a TGA file's bytes through its front door; out gets the target's bytes.
  int16_t pack(const std::string& tga, int16_t format, int16_t q, std::vector<uint8_t>* out, int16_t save = 0) {
    const std::string source = dir_.write("in.tga", tga);
    const int16_t rc = compress_tga_file(source.c_str(), target().c_str(), format, q, save);
    *out = file_bytes(target());
    return rc;
  }
  std::string target() const { return dir_.file("out.cmp"); }
  // The KORV scan as the coder made it.
  static std::vector<uint8_t> korv_scan(std::vector<uint8_t> file, size_t offset = KORV_SCAN_OFFSET) {
    std::vector<uint8_t> scan(file.begin() + static_cast<long>(offset), file.end());
    korv_transform_bytes(scan.data(), static_cast<uint16_t>(scan.size()));
    return scan;
  }
  ScratchDir dir_;
};

// JFIF scans go top line first whatever the file's order and coding: the
// file equals the control layer's own run over the rows top first.
TEST_F(CompressDriver, JfifFromEveryTgaLayoutIsFedTopLineFirst) {
  Pixels img = synthetic(45, 37, 3);
  RunOptions o;
  o.sampling_h = 1;
  o.qfactor = 20;
  std::vector<uint8_t> expected;
  ASSERT_EQ(compress_pixels(img, o, &expected), 0);
  for (bool top_down : {false, true})
    for (bool run_length : {false, true}) {
      SCOPED_TRACE(testing::Message() << "top_down " << top_down << " run_length " << run_length);
      std::vector<uint8_t> file;
      ASSERT_EQ(pack(tga_of(img, top_down, run_length), COMPRESS_FORMAT_JFIF, 20, &file), ERR_OK);
      EXPECT_EQ(file, expected);
    }
}

// A JTIF file keeps the file's row order and tells it in its orientation.
TEST_F(CompressDriver, JtifKeepsTheFileOrder) {
  Pixels img = synthetic(40, 24, 3);
  Pixels bottom_first = img;
  for (uint16_t y = 0; y < img.height; ++y)
    std::copy_n(img.row(img.height - 1u - y), img.width * 3u, bottom_first.row(y));
  RunOptions o;
  o.container = CODEC_CONTAINER_JTIF;
  o.sampling_h = 1;
  o.qfactor = 9;
  o.top_down = false;
  std::vector<uint8_t> expected, file;
  ASSERT_EQ(compress_pixels(bottom_first, o, &expected), 0);
  ASSERT_EQ(pack(tga_of(img, false, false), COMPRESS_FORMAT_JTIF, 9, &file), ERR_OK);
  EXPECT_EQ(file, expected);
}

struct HalfCase {
  uint16_t width, height;
};

// Half height stores the first of each source pair in block mode and the
// second in one-row mode (rows too wide for 8 to a block).
TEST_F(CompressDriver, HalfHeightKorvStoresEveryOtherRow) {
  for (HalfCase c : {HalfCase{100, 101}, HalfCase{640, 480}, HalfCase{3000, 6}}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    Pixels img = synthetic(c.width, c.height, 3);
    std::vector<uint8_t> file;
    ASSERT_EQ(pack(tga_of(img, true, false), COMPRESS_FORMAT_KORV, 101, &file), ERR_OK);
    KorvHeader h{};
    ASSERT_TRUE(korv_decode_header(file, &h));
    EXPECT_EQ(h.height, c.height / 2);
    EXPECT_EQ(h.image_type, 0x80 | 2);
    EXPECT_EQ(h.qfactor, 50);
    Pixels kept = even_rows(img);
    if (c.width == 3000) {  // one-row mode
      for (uint16_t y = 0; y < kept.height; ++y) std::copy_n(img.row(2u * y + 1), img.width * 3u, kept.row(y));
    }
    RunOptions o;
    o.container = CODEC_CONTAINER_KORV;
    o.qfactor = 50;
    std::vector<uint8_t> expected;
    ASSERT_EQ(compress_pixels(kept, o, &expected), 0);
    EXPECT_EQ(korv_scan(file), expected);
  }
}

TEST_F(CompressDriver, HeaderChecksComeAfterHalving) {
  std::vector<uint8_t> file;
  EXPECT_EQ(pack(tga_of(synthetic(5, 1, 3), true, false), COMPRESS_FORMAT_KORV, 101, &file), ERR_OPEN_SOURCE);
  EXPECT_FALSE(std::filesystem::exists(target()));  // a failed run leaves no target
  EXPECT_EQ(pack(tga_of(synthetic(5, 2, 3), true, false), COMPRESS_FORMAT_KORV, 101, &file), ERR_OK);
}

// 15-bit colour-map entries take 2 bytes each in the file.
TEST_F(CompressDriver, ColourMapIsSkippedInWholeBytes) {
  Pixels img = synthetic(24, 16, 2);
  TgaSpec spec;
  spec.map_type = 1;
  spec.map_length = 3;
  spec.map_entry_bits = 15;
  spec.id_length = 2;
  std::vector<uint8_t> file, expected;
  ASSERT_EQ(pack(tga_of(img, true, false, 16, spec), COMPRESS_FORMAT_JFIF, 20, &file), ERR_OK);
  RunOptions o;
  o.sampling_h = 1;
  o.qfactor = 20;
  ASSERT_EQ(compress_pixels(img, o, &expected), 0);
  EXPECT_EQ(file, expected);
}

TEST_F(CompressDriver, ASourceThatEndsEarlyFailsWithReadError) {
  Pixels img = synthetic(30, 40, 3);
  for (bool run_length : {false, true}) {
    SCOPED_TRACE(run_length);
    std::string tga = tga_of(img, true, run_length);
    tga.resize(tga.size() - 200);
    std::vector<uint8_t> file;
    EXPECT_EQ(pack(tga, COMPRESS_FORMAT_JFIF, 20, &file), ERR_READ);
    EXPECT_FALSE(std::filesystem::exists(target()));  // no partial target
  }
}

// A grey source fills all three components of a JTIF file with B = G = R;
// JFIF and KORV code one component.
TEST_F(CompressDriver, GreySourcesAndTheirComponents) {
  Pixels grey = synthetic(33, 20, 1);
  std::vector<uint8_t> file;
  ASSERT_EQ(pack(tga_of(grey, true, false, 8), COMPRESS_FORMAT_JTIF, 9, &file), ERR_OK);
  RunOptions o;
  o.container = CODEC_CONTAINER_JTIF;
  Pixels decoded;
  ASSERT_EQ(decompress_bytes(file, 3, o, &decoded), 0);
  Pixels widened{grey.width, grey.height, 3, {}};
  for (uint16_t y = grey.height; y-- > 0;)  // JTIF keeps the bottom line first
    for (uint16_t x = 0; x < grey.width; ++x) widened.data.insert(widened.data.end(), 3, grey.row(y)[x]);
  EXPECT_LT(difference(decoded, widened).mean, 2.0);

  ASSERT_EQ(pack(tga_of(grey, true, false, 8), COMPRESS_FORMAT_JFIF, 9, &file), ERR_OK);
  for (const SegmentAt& s : segments(file)) {
    if (s.marker == 0xC0) { EXPECT_EQ(file[s.data + 5], 1); }
  }
  ASSERT_EQ(pack(tga_of(grey, true, false, 8), COMPRESS_FORMAT_KORV, 20, &file), ERR_OK);
  KorvHeader h{};
  ASSERT_TRUE(korv_decode_header(file, &h));
  EXPECT_EQ(h.image_type & (KORV_FLAG_GREY | KORV_FLAG_SAMPLING_1X1), KORV_FLAG_GREY | KORV_FLAG_SAMPLING_1X1);
  EXPECT_EQ(h.bits, 8);
  EXPECT_EQ(h.qfactor, 26);  // a grey source gets no addition
}

// Sources of 8 bits or less get 8 added to the Qfactor, except at half height.
TEST_F(CompressDriver, QfactorAdditionForShallowSources) {
  Pixels img = synthetic(16, 16, 1);
  TgaSpec spec;
  spec.map_type = 1;
  spec.map_length = 256;
  spec.map_entry_bits = 24;
  std::string mapped = tga_of(img, true, false, 8, spec);
  mapped[2] = 1;  // colour-mapped, the map not grey
  std::vector<uint8_t> file;
  ASSERT_EQ(pack(mapped, COMPRESS_FORMAT_KORV, 20, &file), ERR_OK);
  KorvHeader h{};
  ASSERT_TRUE(korv_decode_header(file, &h));
  EXPECT_EQ(h.qfactor, 34);
  ASSERT_EQ(pack(mapped, COMPRESS_FORMAT_KORV, QFACTOR_MC, &file), ERR_OK);
  ASSERT_TRUE(korv_decode_header(file, &h));
  EXPECT_EQ(h.qfactor, 93);
  ASSERT_EQ(pack(tga_of(synthetic(16, 16, 3), true, false), COMPRESS_FORMAT_KORV, 20, &file), ERR_OK);
  ASSERT_TRUE(korv_decode_header(file, &h));
  EXPECT_EQ(h.qfactor, 26);
}

TEST_F(CompressDriver, EscStopsTheRunAndLeavesNoFile) {
  codec_esc_abort = 1;
  platform::keyboard_set_script("\x1b");
  std::vector<uint8_t> file;
  EXPECT_EQ(pack(tga_of(synthetic(64, 64, 3), true, false), COMPRESS_FORMAT_JFIF, 20, &file), ERR_ABORTED);
  EXPECT_FALSE(std::filesystem::exists(target()));
}

// Every allocation that can fail gives ERR_NO_MEMORY and leaks nothing, the
// loaded source included (the fixture counts the blocks).
TEST_F(CompressDriver, EveryAllocationFailureIsCleanedUp) {
  const std::string source = dir_.write("in.tga", tga_of(synthetic(50, 30, 1), false, true, 8));
  int16_t rc = 0;
  for (uint64_t n = 1; n < 200 && rc != ERR_OK; ++n) {
    platform::heap_fail_nth(n);
    rc = compress_tga_file(source.c_str(), target().c_str(), COMPRESS_FORMAT_KORV, 101, 0);
    platform::heap_fail_nth(0);
    EXPECT_TRUE(rc == ERR_OK || rc == ERR_NO_MEMORY || rc == ERR_OPEN_SOURCE) << n << ": " << rc;
    EXPECT_EQ(codec_source_bitmap.Flags & BMF_ALLOCATED, 0) << n;
  }
  EXPECT_EQ(rc, ERR_OK);
}

TEST(KorvLines, DropAndCopyKeepEvenLines) {
  std::vector<uint8_t> band = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
  korv_drop_odd_lines_in_place(band.data(), 2, 5);
  EXPECT_EQ(band, (std::vector<uint8_t>{0, 0, 2, 2, 2, 2, 3, 3, 4, 4}));
  std::vector<uint8_t> out(4, 9);
  korv_copy_even_lines(std::vector<uint8_t>{0, 1, 2, 3, 4}.data(), out.data(), 1, 5);
  EXPECT_EQ(out, (std::vector<uint8_t>{0, 2, 9, 9}));
}

}  // namespace
