/*
 * Feeds quantiser and Huffman tables, sampling factors and channel widths to the codec's parameter
 * functions and checks the returned code along with what was written. Most results come back
 * through pointers, so the tests preset those variables where an untouched value has to be told
 * from a written one. jpeg_lookup_layout also fills the global jpeg_scan, which is why its test
 * calls codec_reset first. Bad input is expected to give a specific error code for each kind of
 * fault.
 */
#include "codec/jpeg/codec_params.h"

#include <gtest/gtest.h>

#include <set>

#include "codec/codec.h"
#include "core/errors.h"
#include "tests/codec/codec_fixture.h"

TEST(CodecParams, DefaultsAreTheDocumentedRecord) {
  CodecParams p;
  // Filled with a non-zero pattern so that a field the defaults skip shows up; in a zeroed record
  // the null pointer checks could pass by chance.
  std::memset(&p, 0x5A, sizeof p);
  codec_default_params2(&p);
  EXPECT_EQ(p.tile_width, 0xFFFF);
  EXPECT_EQ(p.container, 1);
  EXPECT_EQ(p.sampling_h, (Words4{2, 1, 1, 0}));
  EXPECT_EQ(p.sampling_v, (Words4{1, 1, 1, 0}));
  EXPECT_EQ(p.channel_bits, (Words4{8, 8, 8, 0}));
  EXPECT_EQ(p.qfactor, 25);
  EXPECT_EQ(p.window_y1, 0xFFFF);
  EXPECT_EQ(p.quant_tables[0], nullptr);
  EXPECT_EQ(p.write_fn, nullptr);
}

TEST(CodecParams, ZigzagIsTheStandardOrder) {
  const std::array<int, 12> head = {0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25};
  for (size_t i = 0; i < head.size(); ++i) EXPECT_EQ(jpeg_zigzag[i], head[i]);
  EXPECT_EQ(jpeg_zigzag[63], 63);
  EXPECT_EQ(jpeg_zigzag[62], 62);
  EXPECT_EQ(jpeg_zigzag[61], 55);
  // The two tables are inverses: jpeg_zigzag[2] is 8, so jpeg_zigzag_position[8] is 2. Passing for
  // all 64 also shows that no position occurs twice.
  for (int i = 0; i < 64; ++i) EXPECT_EQ(jpeg_zigzag_position[jpeg_zigzag[i]], i);
}

TEST(CodecParams, AnnexTablesHoldEveryCodableSymbol) {
  // A definition is 16 counts, one for each code length, followed by that many symbols. The set
  // drops repeats, so the sizes below also prove the symbols distinct.
  auto symbols = [](const uint8_t* definition) {
    int n = 0;
    for (int i = 0; i < 16; ++i) n += definition[i];
    return std::set<int>(definition + 16, definition + 16 + n);
  };
  for (const auto* dc : {annex_k3_luma_dc.data(), annex_k4_chroma_dc.data()}) EXPECT_EQ(symbols(dc).size(), 12u);
  for (const auto* ac : {annex_k5_luma_ac.data(), annex_k6_chroma_ac.data()}) {
    const auto s = symbols(ac);
    // 16 runs by 10 sizes make 160, plus 0x00 and 0xF0. A symbol holds the run in its high four
    // bits: run 3, size 5 is 0x35.
    EXPECT_EQ(s.size(), 162u);
    EXPECT_TRUE(s.count(0x00) && s.count(0xF0));
    for (int run = 0; run < 16; ++run)
      for (int size = 1; size <= 10; ++size) EXPECT_TRUE(s.count(run * 16 + size));
  }
}

// Each entry becomes value x Qfactor / 50, rounded down and held within 2 to 255. The input is in
// row order, the output in zigzag order.
TEST(CodecParams, QfactorScalesIntoZigzagOrderWithinTwoTo255) {
  std::array<uint8_t, 64> out{};
  ASSERT_EQ(codec_scale_quant_table(annex_k1_luma_quant.data(), 1, out.data()), 0);
  // Even the largest entry, 121, gives 121 / 50 = 2, and smaller ones are raised to the floor.
  for (uint8_t v : out) EXPECT_EQ(v, 2);
  ASSERT_EQ(codec_scale_quant_table(annex_k1_luma_quant.data(), 50, out.data()), 0);
  // At 50 the factor is one, so only the reordering remains visible.
  for (int i = 0; i < 64; ++i) EXPECT_EQ(out[i], annex_k1_luma_quant[jpeg_zigzag[i]]) << i;
  ASSERT_EQ(codec_scale_quant_table(annex_k1_luma_quant.data(), 255, out.data()), 0);
  EXPECT_EQ(out[0], 81);                          // 16 x 255 / 50
  EXPECT_EQ(out[jpeg_zigzag_position[53]], 255);  // 121 hits the ceiling
  ASSERT_EQ(codec_scale_quant_table(annex_k1_luma_quant.data(), 25, out.data()), 0);
  EXPECT_EQ(out[1], 5);  // 11 halved, rounded down
}

TEST(CodecParams, QfactorOutsideOneTo255WritesNothing) {
  std::array<uint8_t, 64> out{};
  // The 7s would be overwritten if a refused call stored anything.
  out.fill(7);
  EXPECT_EQ(codec_scale_quant_table(annex_k1_luma_quant.data(), 0, out.data()), ERR_QFACTOR_RANGE);
  EXPECT_EQ(codec_scale_quant_table(annex_k1_luma_quant.data(), 256, out.data()), ERR_QFACTOR_RANGE);
  for (uint8_t v : out) EXPECT_EQ(v, 7);
}

TEST(CodecParams, TableChecksGiveLengthsAndRefuseBadTables) {
  uint16_t length = 0;
  std::array<uint8_t, 64> q = annex_k1_luma_quant;
  EXPECT_EQ(codec_check_table(TABLE_QUANT, q.data(), &length), 0);
  EXPECT_EQ(length, 64);
  q[40] = 0;
  EXPECT_EQ(codec_check_table(TABLE_QUANT, q.data(), &length), ERR_QUANT_TABLE);
  EXPECT_EQ(codec_check_table(TABLE_DC, annex_k3_luma_dc.data(), &length), 0);
  // 16 counts and 12 symbols; the AC table below has 16 and 162, hence 178.
  EXPECT_EQ(length, 28);
  EXPECT_EQ(codec_check_table(TABLE_AC, annex_k6_chroma_ac.data(), &length), 0);
  EXPECT_EQ(length, 178);
  EXPECT_EQ(codec_check_table(3, q.data(), &length), ERR_TABLE_KIND);

  struct Case {
    const char* what;
    uint16_t kind;
    std::vector<uint8_t> definition;
    int16_t expected;
  };
  // Pads the counts to the 16 lengths, then appends the symbols: {2}, {0, 1} gives 2, fifteen
  // zeros, 0, 1.
  auto counts = [](std::initializer_list<uint8_t> c, std::initializer_list<uint8_t> symbols) {
    std::vector<uint8_t> s(c);
    s.resize(16, 0);
    s.insert(s.end(), symbols);
    return s;
  };
  // The refused tables sit beside accepted neighbours to pin the limits. Length 1 has room for two
  // codes, so three overflow. The AC rows put 12 or 13 codes at length 4, where 16 fit, so it is
  // the symbols or their number that get them refused.
  const std::vector<Case> cases = {
      {"one DC symbol", TABLE_DC, counts({1}, {0}), ERR_DC_TABLE},
      {"two DC symbols", TABLE_DC, counts({2}, {0, 1}), 0},
      {"three codes of length 1 overflow", TABLE_DC, counts({3}, {0, 1, 2}), ERR_DC_TABLE},
      {"DC category 12", TABLE_DC, counts({0, 2}, {0, 12}), ERR_DC_TABLE},
      {"AC size 11", TABLE_AC, counts({0, 0, 0, 13}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0x0B, 0, 0xF0}), ERR_AC_TABLE},
      {"13 AC symbols", TABLE_AC, counts({0, 0, 0, 13}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0x11, 0, 0xF0}), 0},
      {"12 AC symbols", TABLE_AC, counts({0, 0, 0, 12}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0xF0}), ERR_AC_TABLE},
  };
  for (const Case& c : cases) EXPECT_EQ(codec_check_table(c.kind, c.definition.data(), &length), c.expected) << c.what;
}

TEST(CodecParams, SamplingChecks) {
  struct Case {
    uint16_t set;
    Words4 h, v;
    int16_t expected;
    uint16_t w, hgt;
  };
  // An accepted MCU measures 8 times the largest factor each way: h 4 and v 1 give 32 by 8. Set 2
  // is accepted with a size of 0 by 0.
  const Case cases[] = {
      {0, {2, 1, 1, 0}, {2, 1, 1, 0}, 0, 16, 16},
      {0, {2, 1, 1, 0}, {1, 2, 1, 0}, ERR_SAMPLING, 0, 0},
      {0, {4, 2, 2, 0}, {2, 2, 2, 0}, ERR_SAMPLING, 0, 0},
      {0, {3, 1, 1, 0}, {1, 1, 1, 0}, ERR_SAMPLING, 0, 0},
      {0, {4, 1, 1, 0}, {1, 1, 1, 0}, 0, 32, 8},
      {1, {1, 0, 0, 0}, {1, 0, 0, 0}, 0, 8, 8},
      {2, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 0},
      {4, {1, 1, 1, 0}, {1, 1, 1, 0}, ERR_COMPONENTS, 0, 0},
  };
  for (const Case& c : cases) {
    // Starts at 99 so that the zero size expected for set 2 has to be written by the call.
    uint16_t w = 99, h = 99;
    EXPECT_EQ(codec_check_sampling(c.set, c.h, c.v, &w, &h), c.expected) << c.set << " " << c.h[0] << c.v[1];
    if (c.expected == 0) {
      EXPECT_EQ(w, c.w);
      EXPECT_EQ(h, c.hgt);
    }
  }
}

TEST(CodecParams, PixelBitsAndLayoutLookup) {
  uint16_t sum = 0;
  EXPECT_EQ(jpeg_bits_per_pixel(0, {5, 5, 5, 0}, {0, 0, 1, 0}, &sum), 0);
  // Channel bits and padding add up: 5 + 5 + 5 + 1 = 16, and below 24 + 8 = 32.
  EXPECT_EQ(sum, 16);
  EXPECT_EQ(jpeg_bits_per_pixel(0, {8, 8, 8, 0}, {0, 0, 8, 0}, &sum), 0);
  EXPECT_EQ(sum, 32);
  EXPECT_EQ(jpeg_bits_per_pixel(1, {8, 0, 0, 0}, {0, 0, 0, 0}, &sum), 0);
  EXPECT_EQ(sum, 8);
  EXPECT_EQ(jpeg_bits_per_pixel(2, {8, 8, 8, 0}, {}, &sum), ERR_PIXEL_FORMAT);
  EXPECT_EQ(jpeg_bits_per_pixel(3, {8, 8, 8, 0}, {}, &sum), ERR_MODE);

  codec_reset();
  uint16_t limit = 0;
  EXPECT_EQ(jpeg_lookup_layout(1, 0, {8, 8, 8, 8}, {0, 0, 0, 0}, 0, {2, 1, 1, 0}, {1, 1, 1, 0}, &limit),
            ERR_PIXEL_FORMAT);
  EXPECT_EQ(jpeg_lookup_layout(1, 0, {8, 8, 8, 0}, {0, 0, 8, 0}, 0, {2, 1, 1, 0}, {2, 1, 1, 0}, &limit), 0);
  EXPECT_EQ(jpeg_scan.pixel_format, 3);
  EXPECT_EQ(jpeg_scan.bytes_per_pixel, 4);
  EXPECT_EQ(jpeg_scan.layout, 2);
  // Factors of 2 by 2 make the MCU 16 pixels wide, and 16 x 4 bytes is 64; the first component
  // needs 2 x 2 = 4 blocks.
  EXPECT_EQ(jpeg_scan.mcu_row_bytes, 64);
  EXPECT_EQ(jpeg_scan.blocks, (Words4{4, 1, 1, 0}));
  EXPECT_EQ(limit, 2047);
  // A failing sampling lookup keeps the pixel format it already found.
  EXPECT_EQ(jpeg_lookup_layout(2, 1, {8, 0, 0, 0}, {0, 0, 0, 0}, 0, {1, 2, 1, 0}, {1, 1, 1, 0}, &limit), ERR_SAMPLING);
  // The lookup before left 3 here, so the 0 can only come from the call that failed.
  EXPECT_EQ(jpeg_scan.pixel_format, 0);
  EXPECT_EQ(jpeg_lookup_layout(1, 2, {8, 8, 8, 0}, {}, 0, {2, 1, 1, 0}, {1, 1, 1, 0}, &limit), ERR_MODE);
  EXPECT_EQ(jpeg_lookup_layout(1, 0, {8, 8, 8, 0}, {}, 2, {2, 1, 1, 0}, {1, 1, 1, 0}, &limit), ERR_COMPONENTS);
}

// On return count holds the number of distinct tables, and numbers maps each component to one of
// them. In the standard set the last two components share a number.
TEST(CodecParams, DedupeMergesEqualPointersAndEqualBytes) {
  const ComponentSet& set = component_sets[0];
  std::array<uint16_t, 4> numbers{};
  for (uint16_t kind : {TABLE_QUANT, TABLE_DC, TABLE_AC}) {
    const TablePtrs& t = kind == TABLE_QUANT ? set.quant : kind == TABLE_DC ? set.dc : set.ac;
    uint16_t count = 3;
    ASSERT_EQ(jpeg_dedupe_tables(&count, kind, t, numbers), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(numbers[0], 0);
    EXPECT_EQ(numbers[1], 1);
    EXPECT_EQ(numbers[2], 1);
  }
  // The same bytes at another address, so the match has to come from comparing contents: copy,
  // luma, chroma leave two tables, and the third entry points back to number 0.
  const std::array<uint8_t, 64> copy = annex_k2_chroma_quant;
  const std::array<const uint8_t*, 3> tables = {copy.data(), annex_k1_luma_quant.data(), annex_k2_chroma_quant.data()};
  uint16_t count = 3;
  ASSERT_EQ(jpeg_dedupe_tables(&count, TABLE_QUANT, tables, numbers), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(numbers[2], 0);
  // Set again because the call before replaced the input count with its result.
  count = 1;
  EXPECT_EQ(jpeg_dedupe_tables(&count, 3, tables, numbers), ERR_TABLE_KIND);
  EXPECT_EQ(jpeg_compare_bytes(copy.data(), annex_k1_luma_quant.data(), 64), ERR_DIFFERENT);
}
