/*
 * Exercises the CCITT run-length coder and decoder on small bilevel rows, where a set bit is black
 * and the most significant bit is the leftmost pixel. Several expected results are spelled out as
 * bits or bytes, so the two sides are held to fixed codes and not just to each other. The fixture
 * owns one decoder and one encoder; its helpers set them up, run them and hand back plain byte
 * vectors. Around each test it compares the number of live heap blocks.
 */
#include "formats/tiff/fax_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/tiff/fax_tables.h"
#include "platform/memory/heap.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Bits as text, most significant first, for comparing coded output.
std::string bits_of(const Bytes& bytes, size_t count) {
  std::string s;
  for (size_t i = 0; i < count; ++i) s += ((bytes[i / 8] >> (7 - i % 8)) & 1) ? '1' : '0';
  return s;
}

// Spans are half-open: {0, 3} on a width of 8 sets pixels 0 to 2 and gives 0xE0. Nothing clips a
// span, so it must end within the row's bytes.
Bytes row_with_black(uint32_t width, std::initializer_list<std::pair<uint32_t, uint32_t>> spans) {
  Bytes row((width + 7) / 8, 0);
  for (auto [from, to] : spans)
    for (uint32_t x = from; x < to; ++x) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return row;
}

class FaxCodec : public ::testing::Test {
 protected:
  void SetUp() override {
    // Counted before the decoder is set up, so that TearDown notices a block that either object
    // failed to give back.
    live_ = platform::heap_live_count();
    ASSERT_EQ(fax_decoder_init(&decoder_), ERR_OK);
    fax_encoder_init(&encoder_, 0, 0);
  }
  void TearDown() override {
    fax_decoder_free(&decoder_);
    fax_encoder_end(&encoder_);
    EXPECT_EQ(platform::heap_live_count(), live_);
  }
  // Decodes lines of the given width from the bytes; the strip result.
  int decode(const Bytes& strip, uint16_t width, int lines, Bytes* out) {
    decoder_.bytes_per_line = static_cast<uint16_t>((width + 7) / 8);
    decoder_.width = width;
    // The 0xAA fill makes a byte that the decoder leaves unwritten differ from an all-white or
    // all-black one.
    out->assign(size_t{decoder_.bytes_per_line} * lines, 0xAA);
    decoder_.output = out->data();
    decoder_.input = strip.data();
    decoder_.input_length = static_cast<uint32_t>(strip.size());
    return fax_decode_lines(&decoder_, lines);
  }
  Bytes encode_1d(const std::vector<Bytes>& rows, uint32_t width) {
    fax_encoder_init(&encoder_, width, 0);
    for (const Bytes& row : rows) {
      fax_encode_line_1d(&encoder_, row.data(), width);
      fax_flush_bits(&encoder_);  // lines start on byte boundaries in TIFF strips
    }
    return encoder_.output;
  }
  FaxDecoder decoder_{};
  FaxEncoder encoder_{};
  size_t live_ = 0;
};

TEST_F(FaxCodec, CodeTablesHaveTheRunsTheyName) {
  // Up to 63 the index is the run itself; from 64 on the run is (index - 63) * 64, so 90 gives 27
  // * 64 = 1728 and 103 gives 40 * 64 = 2560.
  EXPECT_EQ(fax_code_run(63), 63);
  EXPECT_EQ(fax_code_run(64), 64);
  EXPECT_EQ(fax_code_run(90), 1728);
  EXPECT_EQ(fax_code_run(103), 2560);
  // Extended make-up codes are shared by both colours.
  for (int k = 91; k < kFaxCodeCount; ++k) {
    EXPECT_EQ(fax_white_codes.values[k], fax_black_codes.values[k]);
    EXPECT_EQ(fax_white_codes.lengths[k], fax_black_codes.lengths[k]);
  }
}

TEST_F(FaxCodec, AllWhiteLineCodesAsMakeUpAndZero) {
  // 1728 is a whole multiple of 64, but a make-up code never ends a run: its 9 bits are followed
  // by the 8 bits of white 0.
  Bytes coded = encode_1d({Bytes(216, 0)}, 1728);
  EXPECT_EQ(bits_of(coded, 17),
            "010011011"
            "00110101");
  Bytes out;
  ASSERT_EQ(decode(coded, 1728, 1, &out), 1);
  EXPECT_EQ(out, Bytes(216, 0));
}

TEST_F(FaxCodec, LineStartingBlackBeginsWithAWhiteRunOfZero) {
  Bytes row = row_with_black(8, {{0, 3}});
  Bytes coded = encode_1d({row}, 8);
  EXPECT_EQ(bits_of(coded, 8 + 2 + 4),
            "00110101"
            "10"
            "1100");  // white 0, black 3, white 5
  Bytes out;
  ASSERT_EQ(decode(coded, 8, 1, &out), 1);
  EXPECT_EQ(out, row);
}

TEST_F(FaxCodec, LongRunsSplitIntoMakeUpCodes) {
  fax_encoder_init(&encoder_, 5000, 0);
  // 5000 = 2560 + 2432 + 8: the largest make-up code, one more for the remaining whole 64s, then
  // the terminating code.
  fax_put_run(&encoder_, 5000, fax_white_codes.values.data(), fax_white_codes.lengths.data());
  fax_flush_bits(&encoder_);
  EXPECT_EQ(bits_of(encoder_.output, 12 + 12 + 5),
            "000000011111"
            "000000011101"
            "10011");
}

TEST_F(FaxCodec, RoundTripOfLinesEndingMidByte) {
  const uint32_t width = 3000;
  std::vector<Bytes> rows = {
      row_with_black(width, {{0, 1}, {5, 2700}, {2999, 3000}}),
      row_with_black(width, {}),
      row_with_black(width, {{1, 2}, {64, 128}, {2561, 2999}}),
      row_with_black(width, {{0, 3000}}),
  };
  // Black 5 to 2700 is a run of 2695 = 2560 + 128 + 7, so both make-up and terminating codes of
  // either colour are needed here, and runs begin and end inside bytes.
  Bytes coded = encode_1d(rows, width);
  Bytes out;
  ASSERT_EQ(decode(coded, width, 4, &out), 1);
  Bytes expected;
  for (const Bytes& r : rows) expected.insert(expected.end(), r.begin(), r.end());
  EXPECT_EQ(out, expected);
}

TEST_F(FaxCodec, EndOfLineCodeAndTruncatedStripsFail) {
  Bytes eol = {0x00, 0x10};  // eleven 0 bits and a 1
  Bytes out;
  EXPECT_EQ(decode(eol, 8, 1, &out), 0);
  Bytes coded = encode_1d({row_with_black(1728, {{100, 1700}})}, 1728);
  // Without its last byte the only line cannot be completed, and the strip reports 0 just as it
  // does for empty input.
  coded.pop_back();
  EXPECT_EQ(decode(coded, 1728, 1, &out), 0);
  EXPECT_EQ(decode({}, 8, 1, &out), 0);
}

TEST_F(FaxCodec, RunPastTheWidthEndsTheLineAtItsWidth) {
  // White 10 on a line of 8 pixels, then the next line (black 3, white 5) from the next byte.
  const Bytes strip = {0b00111000, 0b00110101, 0b10110000};
  Bytes out;
  // 00111 is white 10, cut to 8 pixels, and the rest of byte 0 is skipped. The next two bytes hold
  // white 0, black 3 and white 5, which gives 0xE0.
  ASSERT_EQ(decode(strip, 8, 2, &out), 1);
  EXPECT_EQ(out, (Bytes{0x00, 0xE0}));
}

TEST_F(FaxCodec, TwoDimensionalCoding) {
  const uint32_t width = 40;
  Bytes white(5, 0);
  fax_encoder_init(&encoder_, width, 0);
  fax_encode_line_2d(&encoder_, white.data(), white.data(), width);
  fax_flush_bits(&encoder_);
  EXPECT_EQ(encoder_.output, (Bytes{0x80}));  // the single bit 1

  Bytes row = row_with_black(width, {{3, 9}, {20, 33}});
  fax_encoder_init(&encoder_, width, 0);
  // Coded against itself, the row has its changes at 3, 9, 20 and 33 exactly where the reference
  // has them; with the end at 40 that makes five 1 bits, 11111000.
  fax_encode_line_2d(&encoder_, row.data(), row.data(), width);
  fax_flush_bits(&encoder_);
  EXPECT_EQ(encoder_.output, (Bytes{0xF8}));  // V0 for each of 4 changes, and once for the end
}

TEST_F(FaxCodec, BitWriterFillsBytesMostSignificantFirst) {
  fax_encoder_init(&encoder_, 0, 0);
  // 0001, then 001, then 0 make 00010010, which is 0x12. After seven bits nothing has reached the
  // output yet, as only whole bytes are appended.
  fax_put_bits(&encoder_, 0x1, 4);
  fax_put_bits(&encoder_, 0x1, 3);
  EXPECT_TRUE(encoder_.output.empty());
  fax_put_bits(&encoder_, 0x0, 1);
  EXPECT_EQ(encoder_.output, (Bytes{0x12}));
}

TEST_F(FaxCodec, OutputGrowsPastTwoHundredFiftySixBytes) {
  const uint32_t width = 64;
  Bytes rows;
  for (int i = 0; i < 200; ++i) {
    Bytes r = row_with_black(width, {{static_cast<uint32_t>(i % 60), static_cast<uint32_t>(i % 60 + 3)}});
    rows.insert(rows.end(), r.begin(), r.end());
  }
  fax_encoder_init(&encoder_, width, 0);
  // The coder is given one block of 1600 bytes and needs the row size to cut it into 200 lines.
  encoder_.row_bytes = 8;
  ASSERT_EQ(fax_encode_lines(&encoder_, rows.data(), static_cast<int32_t>(rows.size())), 1);
  EXPECT_GT(encoder_.output.size(), 256u);
}

TEST_F(FaxCodec, RunCountingAcrossBytes) {
  const Bytes row = {0b00011111, 0xFF, 0b11000000};
  const uint8_t* cursor = row.data();
  EXPECT_EQ(fax_run_length(&cursor, 0, 24, fax_leading_zeros.data()), 3u);
  cursor = row.data();
  // The ones run from bit 3 for 5 + 8 + 2 = 15 bits and stop at bit 18, so the cursor is left on
  // byte 2, which holds that bit.
  EXPECT_EQ(fax_run_length(&cursor, 3, 24, fax_leading_ones.data()), 15u);
  EXPECT_EQ(cursor, row.data() + 2);
  EXPECT_EQ(fax_next_changing_element(row.data(), 3, 24), 18u);
  EXPECT_EQ(fax_next_changing_element(row.data(), 18, 24), 24u);
  // With no change before the given width, the width itself is returned: 10 here, though the run
  // goes on to 18.
  EXPECT_EQ(fax_next_changing_element(row.data(), 3, 10), 10u);
}

}  // namespace
