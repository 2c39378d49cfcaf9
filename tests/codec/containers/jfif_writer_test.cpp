// The JFIF header as written: segment order, lengths and contents for the
// default tables, colour and grey, with and without restarts.
#include <gtest/gtest.h>

#include <string>

#include "tests/codec/codec_run.h"

namespace {

// The range must lie inside b, as nothing is checked here; tests confirm the segment count before
// they slice by segment.
std::vector<uint8_t> slice(const std::vector<uint8_t>& b, size_t at, size_t n) {
  return {b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n)};
}

class JfifWriter : public CodecFixture {};

TEST_F(JfifWriter, ColourHeaderWithDefaultTables) {
  Pixels img = synthetic(640, 480, 3);
  std::vector<uint8_t> b;
  ASSERT_EQ(compress_pixels(img, RunOptions{}, &b), 0);
  ASSERT_GE(b.size(), 4u);
  EXPECT_EQ(slice(b, 0, 2), (std::vector<uint8_t>{0xFF, 0xD8}));
  EXPECT_EQ(slice(b, b.size() - 2, 2), (std::vector<uint8_t>{0xFF, 0xD9}));
  const auto s = segments(b);
  // This has to stop the test on a mismatch, since the lines below index all six segments.
  ASSERT_EQ(s.size(), 6u);
  // The lengths include their own two bytes. COM is 2 + 28 characters + a closing zero = 31, DQT 2
  // + 2 x 65 = 132, DHT 2 + 2 x (29 + 179) = 418, SOF 8 + 3 x 3 = 17 and SOS 6 + 3 x 2 = 12.
  const std::pair<uint8_t, uint16_t> expected[] = {{0xE0, 16},  {0xFE, 31}, {0xDB, 132},
                                                   {0xC4, 418}, {0xC0, 17}, {0xDA, 12}};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(s[i].marker, expected[i].first) << i;
    EXPECT_EQ(s[i].length, expected[i].second) << i;
  }
  EXPECT_EQ(slice(b, s[0].data, 14), (std::vector<uint8_t>{'J', 'F', 'I', 'F', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
  const std::string text(JFIF_SIGNATURE_TOP_DOWN);
  std::vector<uint8_t> com(text.begin(), text.end());
  com.push_back(0);
  EXPECT_EQ(slice(b, s[1].data, 29), com);
  // DQT: table 0 is K.1 scaled by the default Qfactor 25, in zig-zag order.
  EXPECT_EQ(b[s[2].data], 0);
  EXPECT_EQ(b[s[2].data + 1], 8);  // 16 x 25 / 50
  EXPECT_EQ(b[s[2].data + 65], 1);
  // A DC table takes 1 + 16 + 12 = 29 bytes and an AC table 1 + 16 + 162 = 179. Both DC tables
  // come first, so the class and number bytes sit at 0, 29, 58 and 237.
  EXPECT_EQ(b[s[3].data], 0x00);
  EXPECT_EQ(b[s[3].data + 29], 0x01);
  EXPECT_EQ(b[s[3].data + 58], 0x10);
  EXPECT_EQ(b[s[3].data + 58 + 179], 0x11);
  // Height comes before width, high byte first: 0x01E0 is 480 and 0x0280 is 640. The first
  // component is sampled 2 x 1, and the other two share quantiser table 1.
  EXPECT_EQ(slice(b, s[4].data, 15),
            (std::vector<uint8_t>{8, 0x01, 0xE0, 0x02, 0x80, 3, 1, 0x21, 0, 2, 0x11, 1, 3, 0x11, 1}));
  EXPECT_EQ(slice(b, s[5].data, 10), (std::vector<uint8_t>{3, 1, 0x00, 2, 0x11, 3, 0x11, 0x00, 0x3F, 0x00}));
}

TEST_F(JfifWriter, GreyHeaderAndRestartsAndRowOrder) {
  Pixels img = synthetic(40, 24, 1);
  RunOptions o;
  o.restart = 10;
  std::vector<uint8_t> b;
  ASSERT_EQ(compress_pixels(img, o, &b), 0);
  const auto s = segments(b);
  // The restart interval adds a DRI segment between DQT and DHT, which moves the later segments up
  // by one.
  ASSERT_EQ(s.size(), 7u);
  EXPECT_EQ(s[2].length, 67);
  EXPECT_EQ(s[3].marker, 0xDD);
  EXPECT_EQ(slice(b, s[3].data - 4, 6), (std::vector<uint8_t>{0xFF, 0xDD, 0x00, 0x04, 0x00, 0x0A}));
  // Grey needs one table of each kind: 2 + 29 + 179 = 210. With one component, SOF shrinks to 8 +
  // 3 = 11 and SOS to 6 + 2 = 8.
  EXPECT_EQ(s[4].length, 210);
  EXPECT_EQ(s[5].length, 11);
  EXPECT_EQ(b[s[5].data + 7], 0x11);
  EXPECT_EQ(s[6].length, 8);

  // A bottom-up scan is signed V1.00.
  o.top_down = false;
  ASSERT_EQ(compress_pixels(img, o, &b), 0);
  const std::string text(JFIF_SIGNATURE_BOTTOM_UP);
  // The text starts at byte 24: 2 for the start marker, 18 for APP0 with its marker, and 4 for the
  // COM marker and length.
  EXPECT_EQ(std::string(b.begin() + 24, b.begin() + 24 + 28), text);
}

}  // namespace
