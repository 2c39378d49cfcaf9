// JTIF as written and read: the offsets of the parts, the directory, the
// round trip, tiles, and the files the reader refuses.
#include <gtest/gtest.h>

#include "tests/codec/codec_run.h"

namespace {

// The top byte is widened to unsigned before its shift, because a byte of 0x80 or more moved up by
// 24 would not fit a signed int.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24;
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// The value field of the directory entry with the tag, or -1.
int64_t entry_value(const std::vector<uint8_t>& b, uint16_t tag, size_t* where = nullptr) {
  // The directory is taken to start at byte 8 with its entry count. Entries of 12 bytes follow
  // from byte 10: tag at 0, type at 2, count at 4, value at 8. When the tag is absent, where is
  // left untouched.
  for (size_t i = 0; i < le16(b, 8); ++i) {
    const size_t at = 10 + 12 * i;
    if (le16(b, at) == tag) {
      if (where != nullptr) *where = at;
      return le32(b, at + 8);
    }
  }
  return -1;
}

class JtifContainer : public CodecFixture {
 protected:
  RunOptions jtif() {
    RunOptions o;
    o.container = CODEC_CONTAINER_JTIF;
    return o;
  }
};

TEST_F(JtifContainer, OffsetsOfAColourImage) {
  // Each part's offset follows from the sizes before it. The directory ends at 8 + 2 + 24 x 12 + 4
  // = 302, where the three 2-byte sample depths begin, so the next part is at 308.
  Pixels img = synthetic(640, 480, 3);
  std::vector<uint8_t> b;
  ASSERT_EQ(compress_pixels(img, jtif(), &b), 0);
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 8), (std::vector<uint8_t>{'I', 'I', 42, 0, 8, 0, 0, 0}));
  EXPECT_EQ(le16(b, 8), 24);
  EXPECT_EQ(entry_value(b, 258), 302);
  EXPECT_EQ(entry_value(b, 532), 308);
  EXPECT_EQ(entry_value(b, 282), 332);
  // Entries 519, 520 and 521 each point to a list of three 4-byte offsets with the tables right
  // behind it. Every component has its own copy: quantiser tables take 64 bytes (360 + 2 x 64 =
  // 488), DC tables 16 + 12 = 28 and AC tables 16 + 162 = 178, so the last one ends at 660 + 3 x
  // 178 = 1194.
  EXPECT_EQ(entry_value(b, 519), 348);
  EXPECT_EQ(le32(b, 348), 360u);
  EXPECT_EQ(le32(b, 356), 488u);
  EXPECT_EQ(entry_value(b, 520), 552);
  EXPECT_EQ(le32(b, 552), 564u);
  EXPECT_EQ(le32(b, 556), 592u);
  EXPECT_EQ(entry_value(b, 521), 648);
  EXPECT_EQ(le32(b, 648), 660u);
  EXPECT_EQ(entry_value(b, 324), 1194);
  EXPECT_EQ(entry_value(b, 325), 1198);
  // A single tile starts right behind its offset and byte count and runs to the end of the file.
  EXPECT_EQ(le32(b, 1194), 1202u);
  EXPECT_EQ(le32(b, 1198), b.size() - 1202);
  EXPECT_EQ(entry_value(b, 262), 6);
  // Two 16-bit values share the value field: horizontal factor 2 in the low half, vertical factor
  // 1 in the high half.
  EXPECT_EQ(entry_value(b, 530), 2 | 1 << 16);
  EXPECT_EQ(entry_value(b, 274), 3);  // top line first
  EXPECT_EQ(entry_value(b, 259), 6);
  EXPECT_EQ(entry_value(b, 256), 640);

  Pixels back;
  CodecParams found{};
  ASSERT_EQ(decompress_bytes(b, 3, jtif(), &back, &found), 0);
  EXPECT_EQ(found.width, 640);
  EXPECT_EQ(found.height, 480);
  EXPECT_EQ(found.component_set, 0);
  EXPECT_EQ(found.color_model, 0);
  EXPECT_EQ(found.sampling_h[0], 2);
  EXPECT_EQ(found.tile_count, 1);
  EXPECT_TRUE(codec_driver.file_top_down);
  EXPECT_LT(difference(img, back).mean, 4.0);
}

TEST_F(JtifContainer, TilesRoundTripAndMatchOneTile) {
  Pixels img = synthetic(100, 70, 3);
  RunOptions o = jtif();
  // With no subsampling an MCU is 8 x 8. Tile sides of 32 and 24 are multiples of 8, so tiled and
  // untiled files code the same blocks and the pixels can be compared exactly.
  o.sampling_h = 1;
  std::vector<uint8_t> one, tiled;
  ASSERT_EQ(compress_pixels(img, o, &one), 0);
  o.tile_width = 32;
  o.tile_height = 24;
  ASSERT_EQ(compress_pixels(img, o, &tiled), 0);
  EXPECT_EQ(entry_value(tiled, 322), 32);
  Pixels a, b;
  ASSERT_EQ(decompress_bytes(one, 3, jtif(), &a), 0);
  CodecParams found{};
  ASSERT_EQ(decompress_bytes(tiled, 3, jtif(), &b, &found), 0);
  // 100 / 32 rounds up to 4 columns and 70 / 24 to 3 rows; partial tiles at the right and bottom
  // count in full.
  EXPECT_EQ(found.tile_count, 4 * 3);
  EXPECT_EQ(a.data, b.data);
}

TEST_F(JtifContainer, BrokenDirectoriesAreRefused) {
  Pixels img = synthetic(48, 32, 3);
  std::vector<uint8_t> good;
  ASSERT_EQ(compress_pixels(img, jtif(), &good), 0);
  struct Patch {
    const char* name;
    uint16_t tag;
    int field;  // 2 type, 4 count, 8 value
    uint32_t value;
  };
  const Patch patches[] = {
      {"compression as SHORT", 259, 2, 3},
      {"planar 2", 284, 8, 2},
      {"JPEGProc 1", 512, 8, 1},
      {"tile width 0", 322, 8, 0},
      {"tile height 0", 323, 8, 0},
      {"width above 16 bits", 256, 8, 70000},
      {"two AC lists", 521, 4, 2},
      {"tile count mismatch", 324, 4, 2},
      {"offsets past the file", 519, 8, 0x7FFFFF00},
      {"photometric 3", 262, 8, 3},
      {"RGB set", 262, 8, 2},
      {"samples 2", 277, 8, 2},
  };
  for (const Patch& p : patches) {
    SCOPED_TRACE(p.name);
    std::vector<uint8_t> b = good;
    size_t at = 0;
    // The tag must exist, or at would stay 0 and the patch would land in the file header.
    ASSERT_GE(entry_value(b, p.tag, &at), 0);
    // The type field is two bytes wide. Writing four there would also overwrite the low half of
    // the entry count and blur what is being tested.
    for (int i = 0; i < (p.field == 2 ? 2 : 4); ++i) b[at + p.field + i] = static_cast<uint8_t>(p.value >> (8 * i));
    codec_reset();
    Pixels out;
    const int16_t rc = decompress_bytes(b, 3, jtif(), &out);
    EXPECT_LT(rc, 0);
  }
  // Without Orientation the file is still read.
  std::vector<uint8_t> b = good;
  size_t at = 0;
  entry_value(b, 274, &at);
  // Tag 274 is 0x0112 and is stored low byte first, so this turns the entry into tag 0x0111. The
  // directory keeps its length and entry count.
  b[at] = 0x11;  // an unknown tag, ignored
  Pixels out;
  EXPECT_EQ(decompress_bytes(b, 3, jtif(), &out), 0);
}

}  // namespace
