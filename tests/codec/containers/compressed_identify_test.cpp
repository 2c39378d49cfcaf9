// Compressed-file identification on small crafted files and on our own.
#include <gtest/gtest.h>

#include <string>

#include "tests/codec/codec_run.h"
#include "tests/support/scratch_dir.h"

namespace {

std::string le16(uint16_t v) { return {char(v & 0xFF), char(v >> 8)}; }
std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(static_cast<uint16_t>(v >> 16)); }

// A little-endian TIFF whose first directory sits at ifd, holding entries
// with the tags given; Compression takes the given value.
std::string tiff(uint32_t ifd, const std::vector<uint16_t>& tags, uint16_t compression) {
  std::string b = "II" + le16(42) + le32(ifd);
  b.resize(ifd, '\0');
  b += le16(static_cast<uint16_t>(tags.size()));
  for (uint16_t tag : tags) b += le16(tag) + le16(3) + le32(1) + le32(tag == 259 ? compression : 1);
  return b + le32(0);
}

// A TGA header of the size and depth, with a little pixel data.
std::string tga(uint16_t width, uint16_t height, uint8_t depth) {
  std::string b(18, '\0');
  b[2] = 2;
  b.replace(12, 2, le16(width));
  b.replace(14, 2, le16(height));
  b[16] = static_cast<char>(depth);
  return b + std::string(64, '\x10');
}

class CompressedIdentify : public CodecFixture {
 protected:
  CodecFileType identify(const std::string& path) { return identify_compressed_file(path, &found_); }
  ScratchDir dir_;
  FileIdentity found_{};
};

TEST_F(CompressedIdentify, TiffFollowsItsDirectoryOffset) {
  std::vector<uint16_t> tags = {256, 257, 259};
  EXPECT_EQ(identify(dir_.write("a.tif", tiff(8, tags, 6))), CODEC_TYPE_JTIF);
  EXPECT_EQ(identify(dir_.write("b.tif", tiff(300, tags, 6))), CODEC_TYPE_JTIF);
  std::vector<uint16_t> late(23, 300);
  late.push_back(259);
  EXPECT_NE(identify(dir_.write("c.tif", tiff(8, late, 6))), CODEC_TYPE_JTIF);
  EXPECT_NE(identify(dir_.write("d.tif", tiff(8, tags, 5))), CODEC_TYPE_JTIF);
  // A directory offset past the end of the file is no JTIF.
  std::string cut = tiff(8, tags, 6);
  cut.replace(4, 4, le32(0x7FFFFFF0));
  EXPECT_NE(identify(dir_.write("e.tif", cut)), CODEC_TYPE_JTIF);
}

TEST_F(CompressedIdentify, OurFilesAndTheirFields) {
  Pixels img = synthetic(40, 24, 3);
  std::vector<uint8_t> jfif, jtif;
  ASSERT_EQ(compress_pixels(img, RunOptions{}, &jfif), 0);
  RunOptions o;
  o.container = CODEC_CONTAINER_JTIF;
  ASSERT_EQ(compress_pixels(img, o, &jtif), 0);
  EXPECT_EQ(identify(dir_.write("a.jpg", std::string(jfif.begin(), jfif.end()))), CODEC_TYPE_JFIF);
  EXPECT_EQ(identify(dir_.write("a.jtf", std::string(jtif.begin(), jtif.end()))), CODEC_TYPE_JTIF);
  std::string korv = "KORV" + std::string(2, '\0') + char(0x60) + std::string(5, '\0') + le16(0) + le16(0) + le16(40) +
                     le16(24) + char(24) + char(0x20) + le16(30) + std::string(50, '\x11');
  EXPECT_EQ(identify(dir_.write("a.korv", korv)), CODEC_TYPE_KORV);
  EXPECT_EQ(found_.korv_flags, 0x60);
  EXPECT_EQ(identify(dir_.file("missing")), CODEC_TYPE_UNKNOWN);
}

TEST_F(CompressedIdentify, JpegMarkersCountOnlyWhereTheFileIsOne) {
  // FF D8 FF in the pixels of a TGA file.
  std::string picture = tga(20, 2, 8);
  picture.replace(30, 3, "\xFF\xD8\xFF");
  EXPECT_EQ(identify(dir_.write("marker.tga", picture)), CODEC_TYPE_TGA);
  // A JPEG behind 900 bytes of other data is found; one at byte 998 is not.
  Pixels img = synthetic(16, 16, 3);
  std::vector<uint8_t> jfif;
  ASSERT_EQ(compress_pixels(img, RunOptions{}, &jfif), 0);
  std::string late = std::string(900, 'x') + std::string(jfif.begin(), jfif.end());
  EXPECT_EQ(identify(dir_.write("late.jpg", late)), CODEC_TYPE_JFIF);
  late = std::string(998, 'x') + std::string(jfif.begin(), jfif.end());
  EXPECT_NE(identify(dir_.write("later.jpg", late)), CODEC_TYPE_JFIF);
  // Short files run only the tests their bytes allow.
  EXPECT_EQ(identify(dir_.write("two", "BM")), CODEC_TYPE_UNKNOWN);
  EXPECT_EQ(identify(dir_.write("empty", "")), CODEC_TYPE_UNKNOWN);
  EXPECT_EQ(found_.width, 0);
}

TEST_F(CompressedIdentify, TgaRowsFitIn64KB) {
  EXPECT_EQ(identify(dir_.write("a.tga", tga(16383, 2, 32))), CODEC_TYPE_TGA);
  EXPECT_EQ(found_.width, 16383);
  EXPECT_EQ(found_.bits, 32);
  EXPECT_EQ(identify(dir_.write("b.tga", tga(16384, 2, 32))), CODEC_TYPE_UNKNOWN);
  EXPECT_EQ(identify(dir_.write("c.tga", tga(10, 2, 4))), CODEC_TYPE_UNKNOWN);
}

}  // namespace
