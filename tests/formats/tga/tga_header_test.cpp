/*
 * Checks the bytes of the TGA header in two ways. One saves a picture at each of four depths and
 * compares the first 18 bytes of the file with both tga_make_header's result and a literal; the
 * other gives the builder distinct values and checks where each byte lands. Both compare raw
 * bytes, so a wrong field order or width fails as surely as a wrong value.
 */
#include "formats/tga/tga_header.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/storage.h"
#include "formats/tga/tga_writer.h"
#include "tests/core/machine_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

class TgaHeaderBuilder : public MachineTest {};

// Copies the whole struct: padding would make the vector longer than 18 bytes and fail the
// comparisons.
std::vector<uint8_t> bytes_of(const TgaHeader& h) {
  std::vector<uint8_t> b(sizeof h);
  std::memcpy(b.data(), &h, sizeof h);
  return b;
}

// The writer's file of each depth starts with the builder's header, which is
// the layout the files had before: compared byte for byte with literals.
TEST_F(TgaHeaderBuilder, TheWritersHeaderOfEachDepth) {
  ScratchDir dir;
  BitMap bm;
  // Width 261 is 0x0105, stored as 5, 1, so swapped bytes would show.
  bitmap_init(bm, 261, 3, 24);
  ASSERT_EQ(bitmap_allocate(bm, STORE_ANY), ERR_OK);
  for (int bits : {8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    const std::string path = dir.file("o.tga");
    ASSERT_EQ(tga_save(path.c_str(), bm, bits), ERR_OK);
    const std::vector<uint8_t> file = file_bytes(path);
    ASSERT_GE(file.size(), 18u);
    const std::vector<uint8_t> head(file.begin(), file.begin() + 18);
    const bool mapped = bits == 8;
    const TgaColourMap map = mapped ? TgaColourMap{1, 0, 256, 24} : TgaColourMap{};
    EXPECT_EQ(head,
              bytes_of(tga_make_header({.width = 261, .height = 3, .bits = static_cast<uint8_t>(bits), .map = map})));
    // With m = 1 the image type is 2 - 1 = 1, the map length bytes 0, 1 mean 256 and entries have
    // 24 bits; with m = 0 the type is 2 and the map fields are zero.
    const uint8_t m = mapped ? 1 : 0;
    const std::vector<uint8_t> literal = {0, m, uint8_t(2 - m), 0, 0, 0, m, uint8_t(24 * m), 0, 0, 0, 0, 5, 1,
                                          3, 0, uint8_t(bits),  0};
    EXPECT_EQ(head, literal);
  }
  bitmap_free(bm);
}

// Origins, descriptor and a colour map land in their fields, little-endian.
TEST_F(TgaHeaderBuilder, EveryFieldInPlace) {
  // No image type is passed: the 1 expected in the third byte follows from the map.
  const TgaHeader h = tga_make_header({.width = 0x1234,
                                       .height = 0x0567,
                                       .bits = 16,
                                       .x_origin = 0x0102,
                                       .y_origin = 0x0304,
                                       .descriptor = 0x20,
                                       .map = {1, 0x0A0B, 0x0C0D, 15}});
  const std::vector<uint8_t> want = {0,    1,    1,    0x0B, 0x0A, 0x0D, 0x0C, 15, 0x02,
                                     0x01, 0x04, 0x03, 0x34, 0x12, 0x67, 0x05, 16, 0x20};
  EXPECT_EQ(bytes_of(h), want);
}

}  // namespace
