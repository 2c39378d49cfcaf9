/*
 * Checks line conversions that work inside the caller's own buffer, by comparing whole output
 * bytes with tables worked out by hand. Depth and pixel-size cases start from a padded copy of the
 * input, convert it, then cut it to the expected length before comparing. The helper tests do the
 * same for bit extraction, packed copies and byte swapping.
 */
#include "core/line_convert.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct DepthCase {
  int from, to;
  uint32_t pixels;
  Bytes in, out;
};

// Every depth pair in place; the line is padded so that conversions may grow it.
TEST(LineConvertDepth, EveryPairInPlace) {
  // For {15, 16, 255} to one bit, 16 and above give 1, so the top three bits are 011; the low five
  // come from the old first byte 0x0F, giving 0x6F.
  const DepthCase cases[] = {
      {1, 8, 8, {0x80}, {1, 0, 0, 0, 0, 0, 0, 0}},
      {1, 8, 8, {0x01}, {0, 0, 0, 0, 0, 0, 0, 1}},
      {1, 8, 3, {0xA0}, {1, 0, 1}},
      {4, 8, 2, {0x3C}, {3, 12}},
      {4, 8, 3, {0x12, 0x30}, {1, 2, 3}},
      {2, 8, 5, {0x1B, 0x80}, {0, 1, 2, 3, 2}},
      {1, 4, 3, {0xA0}, {0x10, 0x10}},
      {8, 4, 3, {0, 31, 255}, {0x01, 0xF0}},
      {8, 1, 3, {15, 16, 255, 0xFF}, {0x6F}},  // uncovered low bits keep the old byte's
      {8, 1, 8, {0, 16, 0, 16, 0, 16, 0, 16}, {0x55}},
      {4, 1, 4, {0x34, 0x05}, {0x54}},
  };
  for (const DepthCase& c : cases) {
    Bytes line = c.in;
    line.resize(16, 0);
    // The target depth is passed before the source depth, the reverse of the order in the table.
    line_convert_depth(line.data(), c.to, c.from, c.pixels);
    line.resize(c.out.size());
    EXPECT_EQ(line, c.out) << c.from << " -> " << c.to << " x" << c.pixels;
  }
}

TEST(LineConvertDepth, UnlistedPairsAndEqualDepthsLeaveTheLine) {
  for (auto [from, to] : {std::pair{8, 8}, {8, 2}, {2, 4}, {4, 2}, {16, 8}, {8, 24}}) {
    Bytes line = {0x12, 0x34, 0x56, 0x78};
    line_convert_depth(line.data(), to, from, 4);
    EXPECT_EQ(line, (Bytes{0x12, 0x34, 0x56, 0x78})) << from << " -> " << to;
  }
}

struct SizeCase {
  int from, to;
  Bytes in, out;
};

TEST(LineConvertPixelSize, EveryPairInPlace) {
  const SizeCase cases[] = {
      {1, 2, {255, 8}, {0xFF, 0x7F, 0x21, 0x04}},
      {1, 3, {7, 9}, {7, 7, 7, 9, 9, 9}},
      {1, 4, {7}, {7, 7, 7, 0}},
      {2, 1, {0xFF, 0x7F}, {248}},
      {2, 1, {0x01, 0x00}, {8}},  // (1 + 0 + 0 + 2) / 3 << 3
      {2, 3, {0xFF, 0x7F, 0x01, 0x00}, {255, 255, 255, 15, 0, 0}},
      {2, 4, {0x00, 0x7C}, {0, 0, 255, 0}},
      {3, 1, {30, 60, 90}, {60}},
      {4, 1, {30, 60, 90, 255}, {60}},
      {3, 2, {255, 8, 16}, {0x1F | 1 << 5, 2 << 2}},
      {4, 2, {0, 0, 0, 0x80}, {0x00, 0x80}},
      {3, 4, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 0, 4, 5, 6, 0}},
      {4, 3, {1, 2, 3, 9, 4, 5, 6, 9}, {1, 2, 3, 4, 5, 6}},
  };
  for (const SizeCase& c : cases) {
    Bytes line = c.in;
    line.resize(16, 0);
    // The count is in pixels while the result is in bytes: 6 input bytes at 3 per pixel are 2
    // pixels, which return 8 at 4 per pixel.
    uint32_t pixels = static_cast<uint32_t>(c.in.size()) / c.from;
    EXPECT_EQ(line_convert_pixel_size(line.data(), pixels, c.from, c.to), pixels * c.to);
    line.resize(c.out.size());
    EXPECT_EQ(line, c.out) << c.from << " -> " << c.to;
  }
}

TEST(LineHelpers, ExtractBitsRightAlignsTheLastGroup) {
  const uint8_t bytes[] = {0b10110011, 0b01011100};
  uint8_t out[2] = {0xEE, 0xEE};
  // Eleven bits from bit 2 give 11001101, then the last three, 011, which land in the low end of
  // the second byte.
  line_extract_bits(bytes, 2, 11, out);
  EXPECT_EQ(out[0], 0b11001101);
  EXPECT_EQ(out[1], 0b011);
}

TEST(LineHelpers, CopyPackedClearsTheRestOfAByteItStarts) {
  const uint8_t ones[] = {0xFF};
  uint8_t line[] = {0xAA};
  pixel_copy_packed(line, 0, ones, 3, 1);
  EXPECT_EQ(line[0], 0x80);
  pixel_copy_packed(line, 5, ones, 0, 1);
  EXPECT_EQ(line[0], 0x84);

  const uint8_t nibbles[] = {0x9C};
  uint8_t four[] = {0x57};
  pixel_copy_packed(four, 0, nibbles, 4, 4);
  EXPECT_EQ(four[0], 0xC0);
  pixel_copy_packed(four, 4, nibbles, 0, 4);
  EXPECT_EQ(four[0], 0xC9);
}

TEST(LineHelpers, SwapBytesCopiesBackwardsOverItself) {
  uint8_t area[] = {1, 2, 3, 4, 5, 6, 0, 0};
  // The target starts two bytes into the source, so going forwards would overwrite 3 and 4 before
  // they were read.
  line_copy_swap_bytes(area, area + 2, 5);  // odd last byte not copied
  EXPECT_EQ(Bytes(area, area + 8), (Bytes{1, 2, 2, 1, 4, 3, 0, 0}));
  // Bits count from the top, and the result is the masked bit itself, not 1.
  EXPECT_EQ(pixel_test_bit(0x20, 2), 0x20);
  EXPECT_EQ(pixel_test_bit(0x20, 3), 0);
}

}  // namespace
