/*
 * Builds tiny image files in memory, writes them to a scratch directory and checks what
 * fileinfo_get reports about them. The helpers put together just enough of each format for its
 * header to be recognised, and a table of cases then walks through formats, depths and limits.
 * Integer helpers come in both byte orders, because TIFF uses either and JPEG is big-endian. Later
 * tests cover files that cannot be opened or read, a global that the JPEG probe sets, and a corpus
 * of real files where one is present.
 */
#include "core/fileinfo.h"

#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"
#include "platform/memory/heap.h"
#include "tests/support/corpus.h"
#include "tests/support/scratch_dir.h"

namespace {

// The braces build a string of exactly two characters, so zero bytes are kept.
std::string le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }
std::string be16(unsigned v) { return {static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v & 0xFF)}; }
std::string be32(uint32_t v) { return be16(v >> 16) + be16(v & 0xFFFF); }

std::string tga(unsigned map_type, unsigned type, unsigned w, unsigned h, unsigned depth) {
  // The list form keeps the leading zero byte, which a string literal would take as its end. With
  // the 15 bytes added next this makes the 18-byte header; the 64 zeros stand for image data.
  std::string s = {0, static_cast<char>(map_type), static_cast<char>(type)};
  s += std::string(5, '\0') + le16(0) + le16(0) + le16(w) + le16(h) + static_cast<char>(depth) + '\0';
  return s + std::string(64, '\0');
}

std::string bmp(uint32_t header_size, int32_t w, int32_t h, unsigned bits) {
  std::string s = "BM" + le32(1000) + le32(0) + le32(54) + le32(header_size);
  // The 12-byte header has 16-bit width and height, the later ones 32-bit. A negative height, for
  // rows stored top-down, survives the cast below as two's complement.
  if (header_size == 12) return s + le16(w) + le16(h) + le16(1) + le16(bits) + std::string(64, '\0');
  return s + le32(static_cast<uint32_t>(w)) + le32(static_cast<uint32_t>(h)) + le16(1) + le16(bits) +
         std::string(64, '\0');
}

std::string pcx(unsigned version, unsigned xmin, unsigned ymin, unsigned xmax, unsigned ymax) {
  std::string s(128, '\0');
  s[0] = 10;
  s[1] = static_cast<char>(version);
  s[3] = 8;
  // The window's corners are inclusive: 10 to 19 is 10 pixels wide. Depth comes from 8 bits in
  // each of 3 planes, 24.
  s.replace(4, 8, le16(xmin) + le16(ymin) + le16(xmax) + le16(ymax));
  s[65] = 3;
  return s;
}

std::string gif_with_extension() {
  // In 0x81 the top bit announces a global table and the low bits 1 give 2 to the power 1 + 1 = 4
  // entries, 12 bytes. The same field explains the expected depth of 2.
  std::string s = "GIF89a" + le16(300) + le16(200) + "\x81" + '\0' + '\0';  // global table of 4 entries
  s += std::string(12, '\x10');
  s += std::string("!\xF9\x04") + std::string(4, '\0') + '\0';  // graphic control extension
  // The image itself is 20 by 10 on a 300 by 200 screen, and the probe has to report the image.
  // Its descriptor comes after the extension, which must be skipped first.
  s += "," + le16(5) + le16(6) + le16(20) + le16(10) + '\0';
  return s + std::string(8, '\0');
}

// A TIFF with one directory; entries are (tag, type, count, value field).
struct TiffEntry {
  unsigned tag, type;
  uint32_t count, value;
};
std::string tiff(bool big_endian, std::initializer_list<TiffEntry> entries) {
  auto s16 = big_endian ? be16 : le16;
  auto s32 = big_endian ? be32 : le32;
  std::string s = std::string(big_endian ? "MM" : "II") + s16(42) + s32(8) + s16(static_cast<unsigned>(entries.size()));
  for (const TiffEntry& e : entries) {
    s += s16(e.tag) + s16(e.type) + s32(e.count);
    // A single 16-bit value sits in the first two bytes of the four-byte field. In big-endian
    // files writing it as 32 bits would put zeros there instead. Anything else is a 32-bit value
    // or an offset.
    s += e.type == 3 && e.count == 1 ? s16(e.value) + s16(0) : s32(e.value);
  }
  return s + s32(0) + std::string(64, '\0');
}

std::string korv(uint8_t byte6, uint8_t byte20) {
  std::string s = "KORV" + std::string(16, '\0') + std::string(8, '\0');
  s[6] = static_cast<char>(byte6);
  // Width and height sit at bytes 16 to 19. With 0xC0 in byte 6 the stored height of 100 is
  // reported as 200.
  s.replace(16, 4, le16(320) + le16(100));
  s[20] = static_cast<char>(byte20);
  return s;
}

// The argument goes between the start marker and the frame header, which is where the cases place
// extra segments.
std::string jpeg(const std::string& before_frame) {
  std::string s = "\xFF\xD8";
  s += before_frame;
  // The length 17 counts itself: 2 + 1 + 2 + 2 + 1 + 9. Height comes before width.
  s += std::string("\xFF\xC0") + be16(17) + '\x08' + be16(480) + be16(640) + '\x03' + std::string(9, '\0');
  return s + "\xFF\xD9";
}

struct Case {
  const char* name;
  std::string bytes;
  int result;
  int format, width, height, bpp;
};

// Failing cases leave the expected format and size at 0, as those are compared only on success.
// Success does not promise a size: a JPEG whose frame is not reached is still ERR_OK with 0 by 0,
// so callers have to check the dimensions.
TEST(FileInfo, ProbesInOrderWithTheirLimits) {
  const std::string app0 = std::string("\xFF\xE0") + be16(16) + "JFIF" + std::string(10, '\0');
  const std::string big_exif = std::string("\xFF\xE1") + be16(3000) + std::string(2998, 'e');
  auto comments = [](int n) {
    // Each comment segment is empty: its length of 2 covers only the length field.
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string("\xFF\xFE") + be16(2);
    return s;
  };
  // The JPEG cases pin the search limit: the frame is found behind 100 segments, app0 included,
  // and not behind 101. A TIFF without entries is reported as 640 by 350 with 8 bits. In the
  // big-endian RGB case the bit counts would lie at offset 200 of a 126-byte file, and 24 is still
  // expected. Width 40000 passes although it exceeds a signed 16-bit number; 70000 exceeds 16 bits
  // altogether and is refused.
  const Case cases[] = {
      {"tga", tga(0, 2, 640, 480, 24), ERR_OK, FMT_TGA, 640, 480, 24},
      {"tga mapped", tga(1, 1, 16, 8, 8), ERR_OK, FMT_TGA, 16, 8, 8},
      {"tga mapped 16-bit", tga(1, 1, 16, 8, 16), ERR_BAD_FORMAT, 0, 0, 0, 0},
      {"tga too wide", tga(0, 2, 4001, 10, 24), ERR_BAD_FORMAT, 0, 0, 0, 0},
      {"tga grey and alpha", tga(0, 3, 16, 8, 16), ERR_OK, FMT_TGA, 16, 8, 8},
      {"tga grey of 24 bits", tga(0, 11, 16, 8, 24), ERR_TGA_TYPE, 0, 0, 0, 0},
      {"bmp windows", bmp(40, 33, 17, 8), ERR_OK, FMT_BMP, 33, 17, 8},
      {"bmp bit count 0", bmp(40, 33, 17, 0), ERR_OK, FMT_BMP, 33, 17, 0},
      {"bmp v5 top-down", bmp(124, 7, -5, 24), ERR_OK, FMT_BMP, 7, 5, 24},
      {"bmp v4", bmp(108, 7, 5, 32), ERR_OK, FMT_BMP, 7, 5, 32},
      {"bmp os2", bmp(12, 9, 4, 4), ERR_OK, FMT_BMP, 9, 4, 4},
      {"bmp os2 bits 0", bmp(12, 9, 4, 0), ERR_BAD_FORMAT, 0, 0, 0, 0},
      {"bmp os2 bits 33", bmp(12, 9, 4, 33), ERR_BAD_FORMAT, 0, 0, 0, 0},
      {"bmp unknown header", bmp(64, 9, 4, 8), ERR_BAD_FORMAT, 0, 0, 0, 0},
      {"pcx v5", pcx(5, 10, 20, 19, 39), ERR_OK, FMT_PCX, 10, 20, 24},
      {"pcx v4", pcx(4, 0, 0, 9, 9), ERR_BAD_FORMAT, 0, 0, 0, 0},
      {"pcx reversed window", pcx(5, 10, 0, 9, 9), ERR_BAD_FORMAT, 0, 0, 0, 0},
      {"gif after extension", gif_with_extension(), ERR_OK, FMT_GIF, 20, 10, 2},
      {"gif cut in its extension", gif_with_extension().substr(0, 30), ERR_BAD_FORMAT, 0, 0, 0, 0},
      {"tiff le", tiff(false, {{256, 3, 1, 40}, {257, 4, 1, 30}, {258, 3, 1, 8}, {259, 3, 1, 5}}), ERR_OK, FMT_TIF, 40,
       30, 8},
      {"tiff be rgb", tiff(true, {{256, 4, 1, 40}, {257, 3, 1, 30}, {258, 3, 3, 200}, {277, 3, 1, 3}}), ERR_OK, FMT_TIF,
       40, 30, 24},
      {"tiff defaults", tiff(false, {}), ERR_OK, FMT_TIF, 640, 350, 8},
      {"tiff ccitt g3", tiff(false, {{259, 3, 1, 3}}), ERR_BAD_FORMAT, 0, 0, 0, 0},
      {"tiff jpeg", tiff(false, {{259, 3, 1, 6}}), ERR_OK, FMT_JTIF, 640, 350, 8},
      {"tiff width 0", tiff(false, {{256, 3, 1, 0}}), ERR_BAD_FORMAT, 0, 0, 0, 0},
      {"tiff width 70000", tiff(false, {{256, 4, 1, 70000}}), ERR_BAD_FORMAT, 0, 0, 0, 0},
      {"tiff width 40000", tiff(false, {{256, 4, 1, 40000}}), ERR_OK, FMT_TIF, 40000, 350, 8},
      {"tiff strips beyond the file", tiff(false, {{273, 4, 5000, 20}}), ERR_BAD_FORMAT, 0, 0, 0, 0},
      {"korv", korv(0x00, 0), ERR_OK, FMT_KORV, 320, 100, 24},
      {"korv half height grey", korv(0xC0, 0), ERR_OK, FMT_KORV, 320, 200, 8},
      {"korv 1-bit", korv(0x40, 1), ERR_OK, FMT_KORV, 320, 100, 1},
      {"jpeg", jpeg(app0), ERR_OK, FMT_JFIF, 640, 480, 24},
      {"jpeg behind a large exif block", jpeg(app0 + big_exif), ERR_OK, FMT_JFIF, 640, 480, 24},
      {"jpeg frame after app0 and 99 segments", jpeg(app0 + comments(99)), ERR_OK, FMT_JFIF, 640, 480, 24},
      {"jpeg frame after app0 and 100 segments", jpeg(app0 + comments(100)), ERR_OK, FMT_JFIF, 0, 0, 24},
      {"jpeg frame after 100 segments", jpeg(comments(100)), ERR_OK, FMT_JFIF, 640, 480, 24},
      {"jpeg fill bytes", jpeg("\xFF\xFF\xFF"), ERR_OK, FMT_JFIF, 640, 480, 24},
      {"jpeg length 1", jpeg(std::string("\xFF\xE1") + be16(1)), ERR_BAD_FORMAT, 0, 0, 0, 0},
      {"soi inside text", "hello \xFF\xD8\xFF world", ERR_OK, FMT_JFIF, 0, 0, 24},
      {"text", "just some text", ERR_BAD_FORMAT, 0, 0, 0, 0},
      {"one byte", "x", ERR_BAD_FORMAT, 0, 0, 0, 0},
  };
  ScratchDir dir;
  size_t live = platform::heap_live_count();
  for (const Case& c : cases) {
    FileInfo info{};
    std::string path = dir.write("probe.bin", c.bytes);
    EXPECT_EQ(fileinfo_get(path, &info), c.result) << c.name;
    // Checked before the result is looked at, so the size must be filled in even for a file that
    // is refused.
    EXPECT_EQ(info.FileSize, c.bytes.size()) << c.name;
    if (c.result != ERR_OK) continue;
    EXPECT_EQ(info.Format, c.format) << c.name;
    EXPECT_EQ(info.Width, c.width) << c.name;
    EXPECT_EQ(info.Height, c.height) << c.name;
    EXPECT_EQ(info.BitsPerPixel, c.bpp) << c.name;
  }
  // Covers the refused files too: whatever a probe allocates has to be released on its error
  // paths.
  EXPECT_EQ(platform::heap_live_count(), live);
}

TEST(FileInfo, OpenAndReadFailures) {
  ScratchDir dir;
  FileInfo info{};
  EXPECT_EQ(fileinfo_get(dir.file("missing"), &info), ERR_OPEN);
  // An empty file is a read error, while a single byte is already a bad format.
  EXPECT_EQ(fileinfo_get(dir.write("empty", ""), &info), ERR_READ);
  // A directory exists but cannot be opened as a file.
  EXPECT_EQ(fileinfo_get(dir.path().string(), &info), ERR_OPEN);
}

TEST(FileInfo, JpegProbeRecordsTheComponentCount) {
  ScratchDir dir;
  FileInfo info{};
  // Cleared first, so that the 3 can only come from this call.
  jpeg_file_components = 0;
  ASSERT_EQ(fileinfo_get(dir.write("a.jpg", jpeg("")), &info), ERR_OK);
  EXPECT_EQ(jpeg_file_components, 3);
}

}  // namespace

namespace {

TEST(FileInfo, EveryCorpusFileIdentifiesOrFailsCleanly) {
  auto files = corpus_files();
  // The corpus is optional, and without it the test is skipped instead of failing.
  if (files.empty()) GTEST_SKIP() << "no corpus beside the checkout";
  size_t live = platform::heap_live_count();
  int known = 0;
  for (const std::string& path : files) {
    FileInfo info{};
    int result = fileinfo_get(path, &info);
    // Real files may be refused, but only with these codes; ERR_OPEN would mean a listed file
    // could not be opened.
    EXPECT_TRUE(result == ERR_OK || result == ERR_BAD_FORMAT || result == ERR_READ || result == ERR_TGA_TYPE)
        << path << " " << result;
    known += result == ERR_OK;
  }
  // More than half must be recognised, or a probe that refuses everything would pass.
  EXPECT_GT(known, static_cast<int>(files.size()) / 2);
  EXPECT_EQ(platform::heap_live_count(), live);
}

}  // namespace
