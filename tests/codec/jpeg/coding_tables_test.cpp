/*
 * Exercises how per-component JPEG table definitions become derived tables for encoding and
 * decoding. Most tests put definition pointers in the scan parameters, run the builder for one
 * direction and one kind, and then inspect the global coding_tables. That state holds the distinct
 * tables, a component-to-table map and one derived pointer per direction, and later builds in the
 * same test update it. The remaining tests call the quantiser, code and lookup makers directly and
 * free the returned tables themselves.
 */
#include "codec/jpeg/coding_tables.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "tests/codec/codec_fixture.h"

namespace {

class CodingTables : public CodecFixture {
 protected:
  // A three-component layout whose definitions are the given pointers.
  void component_tables(uint16_t kind, const TablePtrs& t) {
    // The kind is chosen by elimination: whatever is neither quantiser nor DC goes to the AC
    // pointers. The component count is set on each call, so a test can install one kind alone.
    jpeg_scan.components = 3;
    (kind == TABLE_QUANT ? jpeg_scan_params.quant : kind == TABLE_DC ? jpeg_scan_params.dc : jpeg_scan_params.ac) = t;
  }
};

TEST_F(CodingTables, ComponentSetZeroSharesTheChromaTables) {
  const ComponentSet& set = component_sets[0];
  component_tables(TABLE_QUANT, set.quant);
  component_tables(TABLE_DC, set.dc);
  component_tables(TABLE_AC, set.ac);
  for (uint16_t kind : {TABLE_QUANT, TABLE_DC, TABLE_AC}) {
    ASSERT_EQ(jpeg_build_coding_tables(CODEC_MODE_COMPRESS, kind), 0);
    EXPECT_EQ(coding_tables[kind].count, 2);
    // Components 1 and 2 both point at table 1. The fourth entry lies beyond the three components
    // and is expected to be 0.
    EXPECT_EQ(coding_tables[kind].component_table, (std::array<uint16_t, 4>{0, 1, 1, 0}));
    EXPECT_NE(coding_tables[kind].derived[0][0], nullptr);
    // The second index is the direction, 0 for compression and 1 for decompression, and only
    // compression has been built so far.
    EXPECT_EQ(coding_tables[kind].derived[0][1], nullptr);
  }
  // Equal bytes behind different pointers share a table too.
  const std::array<uint8_t, 64> copy = annex_k1_luma_quant;
  component_tables(TABLE_QUANT, {annex_k1_luma_quant.data(), copy.data(), annex_k1_luma_quant.data(), nullptr});
  ASSERT_EQ(jpeg_build_coding_tables(CODEC_MODE_COMPRESS, TABLE_QUANT), 0);
  EXPECT_EQ(coding_tables[TABLE_QUANT].count, 1);  // the K.2 table no one uses any more is gone
  EXPECT_EQ(coding_tables[TABLE_QUANT].component_table, (std::array<uint16_t, 4>{0, 0, 0, 0}));
}

TEST_F(CodingTables, TheOtherDirectionIsAddedBesideTheFirst) {
  component_tables(TABLE_AC, component_sets[0].ac);
  ASSERT_EQ(jpeg_build_coding_tables(CODEC_MODE_COMPRESS, TABLE_AC), 0);
  // Kept so that the second build can be shown to leave the encoder table in place rather than
  // make it anew.
  void* encoder = coding_tables[TABLE_AC].derived[0][0];
  ASSERT_EQ(jpeg_build_coding_tables(CODEC_MODE_DECOMPRESS, TABLE_AC), 0);
  EXPECT_EQ(coding_tables[TABLE_AC].count, 2);
  EXPECT_EQ(coding_tables[TABLE_AC].derived[0][0], encoder);
  EXPECT_NE(coding_tables[TABLE_AC].derived[0][1], nullptr);
  // Component 2 maps to table 1, so this passes only if the second table got its decoder form as
  // well, not just table 0.
  EXPECT_NE(jpeg_component_table(TABLE_AC, 2, CODEC_MODE_DECOMPRESS), nullptr);
}

TEST_F(CodingTables, FailuresLeaveNothingBehind) {
  std::array<uint8_t, 64> bad = annex_k1_luma_quant;
  // One zero entry among 64 is enough to refuse the definition, and the table must not stay
  // counted after the failure.
  bad[3] = 0;
  component_tables(TABLE_QUANT, {bad.data(), bad.data(), bad.data(), nullptr});
  EXPECT_EQ(jpeg_build_coding_tables(CODEC_MODE_COMPRESS, TABLE_QUANT), ERR_QUANT_TABLE);
  EXPECT_EQ(coding_tables[TABLE_QUANT].count, 0);
  // Every allocation of an update failing in turn: the code is ERR_NO_MEMORY and
  // whatever was placed is released by the fixture's check.
  component_tables(TABLE_DC, component_sets[0].dc);
  // All four rounds must end in ERR_NO_MEMORY, so building the two DC tables for decoding has to
  // make at least four allocations.
  for (uint64_t n = 1; n <= 4; ++n) {
    platform::heap_fail_nth(n);
    const int16_t rc = jpeg_build_coding_tables(CODEC_MODE_DECOMPRESS, TABLE_DC);
    platform::heap_fail_nth(0);
    EXPECT_EQ(rc, ERR_NO_MEMORY) << n;
    // Each round must start from nothing; tables left from an earlier round could reduce the
    // allocations, and the nth failure might then never be reached.
    coding_tables_release();
  }
}

TEST_F(CodingTables, EncoderTablesMustCoverEverySymbol) {
  std::array<uint8_t, DC_TABLE_BYTES> dc = annex_k3_luma_dc;
  // A definition starts with 16 counts, one per code length, so index 8 counts the 9-bit codes.
  // The luminance DC table has one of these, for category 11.
  dc[8] = 0;  // drop the code of category 11
  component_tables(TABLE_DC, {dc.data(), dc.data(), dc.data(), nullptr});
  EXPECT_EQ(jpeg_build_coding_tables(CODEC_MODE_COMPRESS, TABLE_DC), ERR_DC_TABLE);
  // A decoder has no such need.
  EXPECT_EQ(jpeg_build_coding_tables(CODEC_MODE_DECOMPRESS, TABLE_DC), 0);
}

TEST_F(CodingTables, QuantiserEntries) {
  std::array<uint8_t, 64> definition{};
  definition.fill(16);
  void* enc = nullptr;
  void* dec = nullptr;
  ASSERT_EQ(jpeg_make_quant_table(CODEC_MODE_COMPRESS, definition.data(), &enc), 0);
  ASSERT_EQ(jpeg_make_quant_table(CODEC_MODE_DECOMPRESS, definition.data(), &dec), 0);
  const auto& e = *static_cast<QuantEncodeTable*>(enc);
  const auto& d = *static_cast<QuantDecodeTable*>(dec);
  // The encoder values fit multiplier = 1024 / Q rounded up and threshold = 16384 / multiplier
  // rounded down: Q 16 gives 64 and 256, while Q 255 gives 5 (from 4.02) and 3276 (from 3276.8).
  EXPECT_EQ(e[0].threshold, 256);
  EXPECT_EQ(e[0].multiplier, 64);
  // A coefficient is shifted left, multiplied and then shifted right by 15, which yields 4 x c x
  // Q. For c = 1 and Q = 16: 1 << 8 is 256, times 8192 is 2097152, and >> 15 gives 64.
  EXPECT_EQ(d.multiplier[0], 8192);
  EXPECT_EQ(d.shift[0], 8);
  jpeg_free(enc);
  jpeg_free(dec);
  definition.fill(255);
  ASSERT_EQ(jpeg_make_quant_table(CODEC_MODE_COMPRESS, definition.data(), &enc), 0);
  EXPECT_EQ((*static_cast<QuantEncodeTable*>(enc))[63].threshold, 3276);
  EXPECT_EQ((*static_cast<QuantEncodeTable*>(enc))[63].multiplier, 5);
  jpeg_free(enc);
  // For the non-zero indices here, the exponent is the left shift that brings the value into
  // 128..255: 1 << 7 = 128, 3 << 6 = 192, 127 << 1 = 254, 128 << 0 = 128. Index 0 has no such
  // shift and shares the 7.
  EXPECT_EQ(dequant_exponent[0], 7);
  EXPECT_EQ(dequant_exponent[1], 7);
  EXPECT_EQ(dequant_exponent[3], 6);
  EXPECT_EQ(dequant_exponent[127], 1);
  EXPECT_EQ(dequant_exponent[128], 0);
  void* none = nullptr;
  // A mode that is neither direction is not an error: the call returns 0 and the pointer stays
  // null, so there is nothing to free.
  EXPECT_EQ(jpeg_make_quant_table(3, definition.data(), &none), 0);
  EXPECT_EQ(none, nullptr);
}

TEST_F(CodingTables, CodesFollowTheStandardProcedure) {
  std::array<uint16_t, 256> codes{};
  std::array<uint8_t, 256> lengths{};
  huff_make_codes(annex_k3_luma_dc.data(), codes.data(), lengths.data());
  EXPECT_EQ(lengths[0], 2);
  EXPECT_EQ(codes[0], 0b00);
  // Moving to the next length adds one and appends a zero bit: 00 becomes 01, then 010. Categories
  // 1 to 5 therefore take 010 to 110.
  EXPECT_EQ(lengths[1], 3);
  EXPECT_EQ(codes[1], 0b010);
  EXPECT_EQ(codes[5], 0b110);
  EXPECT_EQ(lengths[11], 9);
  EXPECT_EQ(codes[11], 0b111111110);
  huff_make_codes(annex_k5_luma_ac.data(), codes.data(), lengths.data());
  EXPECT_EQ(lengths[0x00], 4);
  EXPECT_EQ(codes[0x00], 0b1010);
  EXPECT_EQ(lengths[0xF0], 11);
  EXPECT_EQ(codes[0xF0], 0b11111111001);
  // The last 16-bit code is 0xFFFE because JPEG never assigns the all-ones pattern; the lookup
  // test below depends on that gap.
  EXPECT_EQ(lengths[0xFA], 16);
  EXPECT_EQ(codes[0xFA], 0xFFFE);
}

TEST_F(CodingTables, DecoderLookupSizes) {
  // Entries of each lookup table, seen as the bytes it takes from the heap.
  auto entries = [](const uint8_t* definition, uint16_t lookahead) {
    const size_t before = platform::heap_live_bytes();
    void* table = nullptr;
    EXPECT_EQ(huff_make_lookup(definition, lookahead, &table), 0);
    const size_t bytes = platform::heap_live_bytes() - before;
    jpeg_free(table);
    return bytes / 2;
  };
  // 2048 is 2^11, enough to index directly by 11 bits, the length of the longest chrominance DC
  // code.
  EXPECT_EQ(entries(annex_k3_luma_dc.data(), DC_LOOKAHEAD_BITS), 2048u);
  EXPECT_EQ(entries(annex_k4_chroma_dc.data(), DC_LOOKAHEAD_BITS), 2048u);
  // 1344 is 1024 first-level entries for 10 bits plus 5 groups of 64 for the 6 bits that remain of
  // a 16-bit code.
  EXPECT_EQ(entries(annex_k5_luma_ac.data(), AC_LOOKAHEAD_BITS), 1344u);
  EXPECT_EQ(entries(annex_k6_chroma_ac.data(), AC_LOOKAHEAD_BITS), 1344u);

  void* out = nullptr;
  ASSERT_EQ(huff_make_lookup(annex_k5_luma_ac.data(), AC_LOOKAHEAD_BITS, &out), 0);
  const auto* t = static_cast<const uint16_t*>(out);
  // EOB (1010) fills 64 first-level entries.
  for (int e = 0b1010 << 6; e < (0b1011 << 6); ++e) EXPECT_EQ(t[e], (4 << 8) | 0x00);
  // Every 16-bit code fills exactly one second-level entry.
  std::array<uint16_t, 256> codes{};
  std::array<uint8_t, 256> lengths{};
  huff_make_codes(annex_k5_luma_ac.data(), codes.data(), lengths.data());
  int sixteen = 0;
  for (int s = 0; s < 256; ++s) {
    if (lengths[s] != 16) continue;
    ++sixteen;
    const uint16_t first = t[codes[s] >> 6];
    // The flag marks an entry whose low 15 bits are a group number instead of a length and symbol.
    // Without it the index computed below would be meaningless, so the test stops here.
    ASSERT_TRUE(first & HUFF_GROUP_FLAG);
    // Groups follow the 1024 first-level entries. For code 0xFFFE the low six bits are 62, so in
    // group 4 the index is 1024 + 4 x 64 + 62 = 1342.
    const int at = 1024 + (first & 0x7FFF) * 64 + (codes[s] & 63);
    EXPECT_EQ(t[at], (16 << 8) | s);
  }
  // Proves that the loop did check codes: the luminance AC table has 125 of 16 bits.
  EXPECT_EQ(sixteen, 125);
  // The one unused 16-bit pattern leads to the sentinel.
  const uint16_t last = t[0xFFFF >> 6];
  EXPECT_EQ(t[1024 + (last & 0x7FFF) * 64 + 63], HUFF_UNREACHABLE);
  jpeg_free(out);
}

}  // namespace
