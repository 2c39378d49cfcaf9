/*
 * Turns the quantiser and Huffman definitions in jpeg_scan_params into the multiplier, code and
 * lookup tables that block coding reads. jpeg_build_coding_tables handles one kind and direction
 * per call: it matches the components' definitions against the tables already held, keeps those
 * still wanted and runs a builder from coding_table_builders for the rest. jpeg_component_table
 * then leads from a component to its table through the map that build left behind. The sets in
 * coding_tables own both the definition copies and the derived tables. The scan parameters and
 * jpeg_scan.components must be set before a build.
 */
#include "codec/jpeg/coding_tables.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "codec/jpeg/codec_params.h"
#include "codec/jpeg/strip_planner.h"
#include "core/errors.h"

namespace {

// Finds for each step q the largest x with q << x still at most 255, so the decoder's multipliers
// keep as many significant bits as fit. For q = 16 that is 3, since 128 fits and 256 does not.
constexpr std::array<uint8_t, 256> make_dequant_exponent() {
  std::array<uint8_t, 256> e{};
  // Zero would keep the loop below running without end, so it gets the exponent of 1.
  e[0] = 7;
  for (int q = 1; q < 256; ++q) {
    int x = 0;
    while ((q << (x + 1)) <= 255) ++x;
    e[q] = static_cast<uint8_t>(x);
  }
  return e;
}

const TablePtrs& component_definitions(uint16_t kind) {
  return kind == TABLE_QUANT ? jpeg_scan_params.quant : kind == TABLE_DC ? jpeg_scan_params.dc : jpeg_scan_params.ac;
}

// Clearing the pointers marks both directions as not built and keeps a later release from freeing
// the same memory again.
void release_table(CodingTableSet& set, int j) {
  jpeg_free(set.specs[j]);
  jpeg_free(set.derived[j][0]);
  jpeg_free(set.derived[j][1]);
  set.specs[j] = nullptr;
  set.derived[j] = {nullptr, nullptr};
}

// Symbols of a checked definition in code order, with their lengths and codes.
struct CodeList {
  std::array<uint8_t, 256> symbol;
  std::array<uint8_t, 256> length;
  std::array<uint16_t, 256> code;
  uint16_t n;
};

// Codes count up within a length and double on the step to the next. With no code of length 1 and
// one of length 2, the latter is 00 and the first of length 3 is (0 + 1) << 1 = 2, written 010.
CodeList list_codes(const uint8_t* definition) {
  CodeList list{};
  uint16_t code = 0;
  uint16_t k = 0;
  for (int length = 1; length <= 16; ++length) {
    for (int c = 0; c < definition[length - 1] && k < 256; ++c, ++k) {
      list.symbol[k] = definition[16 + k];
      list.length[k] = static_cast<uint8_t>(length);
      list.code[k] = code++;
    }
    code = static_cast<uint16_t>(code << 1);
  }
  list.n = k;
  return list;
}

template <typename Table>
Table* new_table() {
  return static_cast<Table*>(jpeg_alloc(sizeof(Table)));
}

// An encoder table must give a code to every symbol the block coder can emit.
bool covers_dc(const HuffEncodeDc& t) {
  // Length 0 means the symbol has no code. DC symbols are the bit counts of a difference, 0 to 11
  // here.
  for (int s = 0; s <= 11; ++s)
    if (t.length[s] == 0) return false;
  return true;
}

bool covers_ac(const HuffEncodeAc& t) {
  // 0x00 ends a block and 0xF0 stands for sixteen zeros; neither fits the run and size pattern
  // checked below.
  if (t.length[0x00] == 0 || t.length[0xF0] == 0) return false;
  for (int run = 0; run < 16; ++run)
    for (int size = 1; size <= 10; ++size)
      if (t.length[run * 16 + size] == 0) return false;
  return true;
}

// The slot is written only once the table has passed its coverage check; on refusal the table is
// freed here and the slot keeps its old value.
template <typename Table>
CodecStatus make_encode_table(const uint8_t* definition, void** slot, bool (*covers)(const Table&),
                              CodecStatus refusal) {
  Table* t = new_table<Table>();
  if (t == nullptr) return ERR_NO_MEMORY;
  t->length.fill(0);
  t->code.fill(0);
  const CodeList list = list_codes(definition);
  for (uint16_t k = 0; k < list.n; ++k) {
    // A DC table has 13 entries, but a definition may name higher symbols, which would land
    // outside the arrays.
    if (list.symbol[k] >= t->length.size()) continue;
    t->code[list.symbol[k]] = list.code[k];
    t->length[list.symbol[k]] = list.length[k];
  }
  if (!covers(*t)) {
    jpeg_free(t);
    return refusal;
  }
  *slot = t;
  return 0;
}

// Builds the derived table of direction d for slot m; on failure the slot is emptied.
CodecStatus build_into(CodingTableSet& set, uint16_t kind, uint16_t mode, const uint8_t* definition, uint16_t m) {
  const int d = mode == CODEC_MODE_DECOMPRESS ? 1 : 0;
  // A table carried over from an earlier build may already have this direction.
  if (set.derived[m][d] != nullptr) return 0;
  const CodecStatus rc = coding_table_builders[kind](mode, definition, &set.derived[m][d]);
  if (rc != 0) release_table(set, m);
  return rc;
}

}  // namespace

const std::array<double, 8> aan_scale = {0.70710679065997, 0.98078528105666, 0.92387953507478, 0.83146961788496,
                                         0.70710679065997, 0.55557024694407, 0.38268345093153, 0.19509034501116};
const std::array<uint8_t, 8> aan_exponent = {0, 2, 1, 2, 0, 2, 1, 2};
const std::array<uint8_t, 256> dequant_exponent = make_dequant_exponent();

// Indexed by TableKind, so the order must stay quantiser, DC, AC.
const std::array<CodingTableBuilder, 3> coding_table_builders = {jpeg_make_quant_table, huff_make_dc_table,
                                                                 huff_make_ac_table};

CodecStatus jpeg_build_coding_tables(uint16_t mode, uint16_t kind) {
  if (kind > TABLE_AC) return ERR_TABLE_KIND;
  CodingTableSet& set = coding_tables[kind];
  const TablePtrs& specs = component_definitions(kind);
  // Components past the last one given a definition are not coded.
  uint16_t c = 0;
  while (c < jpeg_scan.components && c < specs.size() && specs[c] != nullptr) ++c;
  const uint16_t n = set.count;
  std::array<const uint8_t*, 8> list{};
  std::array<uint16_t, 8> numbers{};
  // The components' definitions go in front of the held copies, so a held copy equal to one of
  // them takes that component's number. At most 4 + 4 entries fill the list.
  for (uint16_t i = 0; i < c; ++i) list[i] = specs[i];
  for (uint16_t j = 0; j < n; ++j) list[c + j] = set.specs[j];
  uint16_t groups = static_cast<uint16_t>(c + n);
  const CodecStatus rc = jpeg_dedupe_tables(&groups, kind, list, numbers);
  if (rc != 0) return rc;
  // A held copy that kept its own number matches no component and is freed before anything new is
  // allocated.
  for (uint16_t j = 0; j < n; ++j)
    if (numbers[c + j] == c + j) release_table(set, j);
  // The old tables still held wait aside while the set is rebuilt in component order.
  std::array<uint8_t*, 4> old_specs = set.specs;
  std::array<std::array<void*, 2>, 4> old_derived = set.derived;
  set.specs.fill(nullptr);
  set.derived.fill({nullptr, nullptr});
  std::array<uint16_t, 4> table_of{};
  uint16_t m = 0;
  CodecStatus result = 0;
  for (uint16_t i = 0; i < c && result == 0; ++i) {
    // Only the first component of each group builds a table. Numbers 0, 1, 1 give two tables, and
    // the map below becomes 0, 1, 1.
    if (numbers[i] != i) continue;
    uint16_t old = 0;
    while (old < n && !(numbers[c + old] == i && old_specs[old] != nullptr)) ++old;
    if (old < n) {
      // Exchanging with null moves ownership into the new slot, so the clean-up loop at the end
      // cannot free a table in use. The other direction's derived table moves along.
      set.specs[m] = std::exchange(old_specs[old], nullptr);
      set.derived[m] = std::exchange(old_derived[old], {nullptr, nullptr});
    } else {
      set.specs[m] = static_cast<uint8_t*>(jpeg_alloc(set.spec_size));
      if (set.specs[m] == nullptr) {
        result = ERR_NO_MEMORY;
        break;
      }
      // Only the definition's own length is read: a short DC or AC table may end early.
      uint16_t length = 0;
      result = codec_check_table(kind, specs[i], &length);
      if (result != 0) break;
      // Gives the copy defined bytes behind a definition shorter than spec_size.
      std::memset(set.specs[m], 0, set.spec_size);
      std::memcpy(set.specs[m], specs[i], length);
    }
    result = build_into(set, kind, mode, specs[i], m);
    if (result == 0) table_of[i] = m++;
  }
  for (uint16_t i = 0; i < c; ++i) set.component_table[i] = table_of[numbers[i]];
  // Old tables that no component took (only after a failure) go too.
  for (uint16_t j = 0; j < n; ++j) {
    jpeg_free(old_specs[j]);
    jpeg_free(old_derived[j][0]);
    jpeg_free(old_derived[j][1]);
  }
  set.count = m;
  return result;
}

CodecStatus jpeg_make_quant_table(uint16_t mode, const uint8_t* definition, void** slot) {
  if (mode == CODEC_MODE_COMPRESS) {
    auto* t = new_table<QuantEncodeTable>();
    if (t == nullptr) return ERR_NO_MEMORY;
    for (int u = 0; u < 8; ++u)
      for (int v = 0; v < 8; ++v) {
        const int i = 8 * u + v;
        // Definitions are in zig-zag order while the table is in natural order, hence the position
        // lookup.
        const double q = definition[jpeg_zigzag_position[i]];
        double m =
            32768.0 * std::ldexp(1.0, aan_exponent[u] + aan_exponent[v] - 4) * aan_scale[u] * aan_scale[v] / q + 0.5;
        // With q = 1 the product peaks near 31521, at u = v = 1, so only a zero step, whose
        // quotient is infinite, meets this cap. For q = 16 at u = v = 0 the multiplier is 64 and
        // the threshold 16384 / 64 = 256.
        if (m > 32767) m = 32767;
        const auto mult = static_cast<uint16_t>(m);
        (*t)[i] = {static_cast<uint16_t>(mult == 0 ? 0 : 16384 / mult), mult};
      }
    *slot = t;
    return 0;
  }
  if (mode == CODEC_MODE_DECOMPRESS) {
    auto* t = new_table<QuantDecodeTable>();
    if (t == nullptr) return ERR_NO_MEMORY;
    for (int u = 0; u < 8; ++u)
      for (int v = 0; v < 8; ++v) {
        const int i = 8 * u + v;
        const uint8_t q = definition[jpeg_zigzag_position[i]];
        const int x = dequant_exponent[q];
        double m = 128.0 * std::ldexp(1.0, x) * q * aan_scale[u] * aan_scale[v] + 0.5;
        if (m > 32767) m = 32767;
        t->multiplier[i] = static_cast<uint16_t>(m);
        // Takes back the scaling by 2^x. For q = 16 at u = v = 0, x is 3, the multiplier 8192, the
        // shift 8 and the power 256. As x runs from 0 to 7, the shift stays between 4 and 11.
        t->shift[i] = static_cast<uint16_t>(11 - x);
        t->power[i] = static_cast<uint16_t>(t->shift[i] < 16 ? 1u << t->shift[i] : 0u);
      }
    *slot = t;
  }
  return 0;
}

CodecStatus huff_make_dc_table(uint16_t mode, const uint8_t* definition, void** slot) {
  if (mode == CODEC_MODE_COMPRESS) return make_encode_table<HuffEncodeDc>(definition, slot, covers_dc, ERR_DC_TABLE);
  if (mode == CODEC_MODE_DECOMPRESS) return huff_make_lookup(definition, DC_LOOKAHEAD_BITS, slot);
  return 0;
}

CodecStatus huff_make_ac_table(uint16_t mode, const uint8_t* definition, void** slot) {
  if (mode == CODEC_MODE_COMPRESS) return make_encode_table<HuffEncodeAc>(definition, slot, covers_ac, ERR_AC_TABLE);
  if (mode == CODEC_MODE_DECOMPRESS) return huff_make_lookup(definition, AC_LOOKAHEAD_BITS, slot);
  return 0;
}

// Writes only the entries of symbols that the definition names, so the caller must clear the
// arrays first if it needs to recognise missing ones. Both are indexed by symbol and need room for
// the highest one.
void huff_make_codes(const uint8_t* definition, uint16_t* codes, uint8_t* lengths) {
  const CodeList list = list_codes(definition);
  for (uint16_t k = 0; k < list.n; ++k) {
    codes[list.symbol[k]] = list.code[k];
    lengths[list.symbol[k]] = list.length[k];
  }
}

namespace {

// Codes sharing their first lookahead bits are neighbours in code order, so counting changes of
// prefix counts the groups. huff_make_lookup sizes its table by this and must number groups by the
// same rule.
uint16_t count_groups(const CodeList& list, uint16_t lookahead) {
  uint16_t groups = 0;
  int last = -1;
  for (uint16_t k = 0; k < list.n; ++k) {
    if (list.length[k] <= lookahead) continue;
    const int prefix = list.code[k] >> (list.length[k] - lookahead);
    if (prefix != last) ++groups;
    last = prefix;
  }
  return groups;
}

}  // namespace

// The definition has passed codec_check_table, so every code lies below
// 2^length and every fill below stays inside its level.
CodecStatus huff_make_lookup(const uint8_t* definition, uint16_t lookahead, void** out) {
  const CodeList list = list_codes(definition);
  const uint32_t first = 1u << lookahead, group_size = 1u << (16 - lookahead);
  const uint32_t entries = (uint32_t{count_groups(list, lookahead)} * group_size) + first;
  auto* table = static_cast<uint16_t*>(jpeg_alloc(entries * 2));
  if (table == nullptr) return ERR_NO_MEMORY;
  // Entries that no code fills keep this value, so each index decodes to something.
  for (uint32_t e = 0; e < entries; ++e) table[e] = HUFF_UNREACHABLE;
  int last = -1;
  uint16_t g = 0;
  for (uint16_t k = 0; k < list.n; ++k) {
    const uint32_t l = list.length[k], code = list.code[k];
    const uint16_t leaf = static_cast<uint16_t>((l << 8) | list.symbol[k]);
    if (l <= lookahead) {
      // A short code owns every index that begins with it. With 11 lookahead bits, code 010 fills
      // the 256 entries from 2 << 8 = 512 to 767.
      const uint32_t from = code << (lookahead - l);
      for (uint32_t e = 0; e < (1u << (lookahead - l)); ++e) table[from + e] = leaf;
      continue;
    }
    const int prefix = static_cast<int>(code >> (l - lookahead));
    if (prefix != last && last >= 0) ++g;
    last = prefix;
    table[prefix] = static_cast<uint16_t>(HUFF_GROUP_FLAG | g);
    // Within a group the index is the code's remaining bits followed by whatever comes next in the
    // stream. With 10 lookahead bits, the 12-bit code 0xFF5 has prefix 0x3FD and remainder 1, so
    // it fills entries 16 to 31 of its group.
    const uint32_t from = first + g * group_size + ((code & ((1u << (l - lookahead)) - 1)) << (16 - l));
    for (uint32_t e = 0; e < (1u << (16 - l)); ++e) table[from + e] = leaf;
  }
  *out = table;
  return 0;
}

// DC values are coded as differences, so encoder and decoder must return to zero at the same
// points, the start of a scan and each restart.
void jpeg_reset_dc_predictors() { jpeg_dc_pred.fill(0); }

// Gives null when that direction has not been built for the component's table.
const void* jpeg_component_table(uint16_t kind, uint16_t component, uint16_t mode) {
  const CodingTableSet& set = coding_tables[kind];
  return set.derived[set.component_table[component]][mode == CODEC_MODE_DECOMPRESS ? 1 : 0];
}

void coding_tables_release() {
  for (CodingTableSet& set : coding_tables) {
    // Goes through all four slots whatever the count says, since a failed build can leave a slot
    // filled beyond it.
    for (int j = 0; j < 4; ++j) release_table(set, j);
    set.count = 0;
  }
}
