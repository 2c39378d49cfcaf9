/*
 * Builds small little-endian TIFF files as strings, writes them to a scratch directory and checks
 * what the header and directory readers leave in the fixture's TiffIfdInfo. A test describes its
 * directory as raw entries, tiff() lays out the bytes, and parse() runs the two readers in order.
 * The strip tables in info_ are heap blocks that outlive a parse, so they are freed before the
 * next one and again at teardown, where the count of live blocks must be back at its starting
 * value.
 */
#include "core/tiff_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_io.h"
#include "platform/memory/heap.h"
#include "tests/support/scratch_dir.h"

namespace {

// The braces build the string from a list of two chars, so zero bytes are kept; 300 gives 2C 01.
std::string le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// Entries are written as given: the count field and the raw 4-byte value field.
struct RawEntry {
  unsigned tag, type;
  uint32_t count;
  std::string field;
};
// Type 3 is SHORT: a single value sits in the first two bytes of the 4-byte field and the rest is
// zero.
RawEntry short_entry(unsigned tag, unsigned value) { return {tag, 3, 1, le16(value) + le16(0)}; }

// A little-endian file with one directory at 8; extra follows it at 10 + 12N + 4.
std::string tiff(const std::vector<RawEntry>& entries, const std::string& extra = "", size_t padding = 64) {
  std::string s = "II" + le16(42) + le32(8) + le16(static_cast<unsigned>(entries.size()));
  for (const RawEntry& e : entries) s += le16(e.tag) + le16(e.type) + le32(e.count) + e.field;
  return s + le32(0) + extra + std::string(padding, '\0');
}
// Three entries put the extra bytes at 10 + 36 + 4 = 50, past the 4-byte link to the next
// directory.
uint32_t extra_at(size_t entries) { return static_cast<uint32_t>(10 + 12 * entries + 4); }

class TiffDirectory : public ::testing::Test {
 protected:
  void TearDown() override {
    // Must come before the count, or the tables of the last parse would show up as a leak.
    tif_free_strip_tables(&info_);
    EXPECT_EQ(platform::heap_live_count(), live_);
  }
  int parse(const std::string& bytes) {
    // Lets one test parse several files; on the first call info_ is still all zero.
    tif_free_strip_tables(&info_);
    const std::string path = dir_.write("dir.tif", bytes);
    const int handle = file_open(path.c_str(), FILE_READ_ONLY, FILE_PERM_READ);
    EXPECT_GT(handle, 0);
    TiffHeader header{};
    int result = tif_read_header(handle, &header);
    // The directory is read only after a good header; otherwise the header's own result is
    // returned.
    if (result == 1) result = tif_read_ifd(handle, &header, &info_);
    file_close(handle);
    return result;
  }
  ScratchDir dir_;
  TiffIfdInfo info_{};
  size_t live_ = platform::heap_live_count();
};

TEST_F(TiffDirectory, MissingByteCountsComeFromTheImageSize) {
  struct Case {
    unsigned width, height, bits, samples;
    uint32_t bytes;
  };
  // The bits of the whole image are rounded up once, not row by row: 100 x 3 x 1 is 300 bits, so
  // 38 bytes, where padded rows would give 39. The last case fits 32 bits as bytes but not as
  // bits.
  for (const Case& c : {Case{640, 480, 8, 1, 640 * 480}, Case{100, 3, 1, 1, 38}, Case{5, 3, 4, 1, 8},
                        Case{10, 2, 8, 3, 60}, Case{65535, 65535, 8, 1, 65535u * 65535u}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.bits));
    ASSERT_EQ(parse(tiff({short_entry(256, c.width), short_entry(257, c.height), short_entry(258, c.bits),
                          short_entry(273, 200), short_entry(277, c.samples)})),
              1);
    EXPECT_EQ(info_.strip_count, 1);
    ASSERT_NE(info_.strip_byte_counts, nullptr);
    EXPECT_EQ(info_.strip_byte_counts[0], c.bytes);
    // The table has one entry more than strip_count, and it is zero.
    EXPECT_EQ(info_.strip_byte_counts[1], 0u);
  }
}

TEST_F(TiffDirectory, BitsPerPixelFromTheSampleList) {
  // 8, 8, 8 through an offset gives 24 bits; 16 bits are not taken, leaving 8.
  const std::string list = le16(8) + le16(8) + le16(8);
  // Three SHORTs take 6 bytes, too many for the field, so it holds their offset, 26.
  ASSERT_EQ(parse(tiff({{258, 3, 3, le32(extra_at(1))}}, list)), 1);
  EXPECT_EQ(info_.bits_per_pixel, 24);
  EXPECT_EQ(info_.samples_per_pixel, 3);
  ASSERT_EQ(parse(tiff({short_entry(258, 16)})), 1);
  EXPECT_EQ(info_.bits_per_pixel, 8);
  EXPECT_EQ(info_.samples_per_pixel, 1);
  EXPECT_EQ(tif_bits_per_sample, 8);
}

TEST_F(TiffDirectory, ShortCountsAreTheLowSixteenBits) {
  // A SHORT entry's count field is read to 16 bits for every tag, the strip
  // and colour-map tables too: 10001h counts 1, 10300h counts 768.
  const std::string map(1536, '\x11');
  ASSERT_EQ(parse(tiff({{273, 3, 0x10001, le16(300) + le16(0)},
                        {279, 3, 0x10001, le16(12) + le16(0)},
                        {320, 3, 0x10300, le32(extra_at(3))}},
                       map)),
            1);
  EXPECT_EQ(info_.strip_count, 1);
  EXPECT_EQ(info_.strip_offsets[0], 300u);
  EXPECT_EQ(info_.strip_offsets[1], 0u);
  EXPECT_EQ(info_.strip_byte_counts[0], 12u);
  EXPECT_EQ(info_.color_map_count, 768);
  // 768 values are 256 each of red, green and blue.
  EXPECT_EQ(info_.color_map_entries, 256);
  EXPECT_EQ(info_.color_map_offset, extra_at(3));
}

}  // namespace
