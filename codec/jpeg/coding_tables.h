// Derived coding tables: quantiser multipliers and Huffman code and lookup
// tables built once per run from the table definitions, one copy per
// distinct definition, shared by the components that use it.
#pragma once
#include <array>
#include <cstdint>

#include "codec/jpeg/codec_params.h"
#include "core/errors.h"

struct QuantEncodeEntry {
  uint16_t threshold;
  uint16_t multiplier;
};
using QuantEncodeTable = std::array<QuantEncodeEntry, 64>;  // natural order

struct QuantDecodeTable {
  std::array<uint16_t, 64> multiplier;  // natural order
  std::array<uint16_t, 64> shift;
  std::array<uint16_t, 64> power;  // 2^shift in 16 bits: the shift as one multiply
};

template <int Symbols>
struct HuffEncodeTable {
  std::array<uint8_t, Symbols> length;
  std::array<uint16_t, Symbols> code;
};
using HuffEncodeDc = HuffEncodeTable<13>;
using HuffEncodeAc = HuffEncodeTable<256>;

// Two-level lookup: 2^L first-level entries, then groups of 2^(16-L).
// A leaf holds the code length in the high byte and the symbol in the low byte;
// bit 15 marks a group number.
using HuffDecodeTable = uint16_t;
constexpr uint16_t DC_LOOKAHEAD_BITS = 11;
constexpr uint16_t AC_LOOKAHEAD_BITS = 10;
constexpr uint16_t HUFF_GROUP_FLAG = 0x8000;
// What corrupt data finds where no code leads: a 16-bit code of symbol 0
// (a zero DC difference, or the end of the block), so decoding moves on.
constexpr uint16_t HUFF_UNREACHABLE = 0x1000;

struct CodingTableSet {
  uint16_t count;
  uint16_t spec_size;
  std::array<uint8_t*, 4> specs;
  std::array<std::array<void*, 2>, 4> derived;  // [table][0 compression, 1 decompression]
  std::array<uint16_t, 4> component_table;
};

using CodingTableSets = std::array<CodingTableSet, 3>;
// Quantiser, DC and AC: no definitions and no derived tables yet.
inline constexpr CodingTableSets coding_tables_empty = {
    {{0, QUANT_TABLE_BYTES, {}, {}, {}}, {0, DC_TABLE_BYTES, {}, {}, {}}, {0, AC_TABLE_BYTES, {}, {}, {}}}};
extern CodingTableSets& coding_tables;  // a member of the codec's run record

extern const std::array<double, 8> aan_scale;
extern const std::array<uint8_t, 8> aan_exponent;
extern const std::array<uint8_t, 256> dequant_exponent;

using CodingTableBuilder = CodecStatus (*)(uint16_t mode, const uint8_t* definition, void** slot);
extern const std::array<CodingTableBuilder, 3> coding_table_builders;

CodecStatus jpeg_build_coding_tables(uint16_t mode, uint16_t kind);
CodecStatus jpeg_make_quant_table(uint16_t mode, const uint8_t* definition, void** slot);
CodecStatus huff_make_dc_table(uint16_t mode, const uint8_t* definition, void** slot);
CodecStatus huff_make_ac_table(uint16_t mode, const uint8_t* definition, void** slot);
// No program calls it; it is part of the library.
void huff_make_codes(const uint8_t* definition, uint16_t* codes, uint8_t* lengths);
CodecStatus huff_make_lookup(const uint8_t* definition, uint16_t lookahead, void** out);
void jpeg_reset_dc_predictors();

// The derived table of a component for a direction (mode 1 or 2).
const void* jpeg_component_table(uint16_t kind, uint16_t component, uint16_t mode);
void coding_tables_release();  // frees every copy and derived table, counts to 0
