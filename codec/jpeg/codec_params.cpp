/*
 * Supplies the JPEG codec's default parameters, standard tables and lists of accepted formats, and
 * checks tables, sampling factors and pixel layouts against them. The checks return 0 or an error
 * code and hand results back through pointers; jpeg_lookup_layout alone also leaves its answer in
 * jpeg_scan. jpeg_dedupe_tables runs codec_check_table on each table and relies on the length it
 * returns. The block and row buffers exist once per thread.
 */
#include "codec/jpeg/codec_params.h"

#include <cstring>

#include "codec/jpeg/decode_target.h"
#include "core/errors.h"

namespace {

// The defaults agree with the lists below: three channels of 8 bits match pixel_formats[2], and
// the sampling factors match sampling_layouts[0], an MCU of 16 x 8. A qfactor of 25 halves the
// quantizer steps, since codec_scale_quant_table divides by 50.
constexpr CodecParams kDefaultParams = {.width = 0,
                                        .height = 0,
                                        .tile_width = 0xFFFF,
                                        .tile_height = 0xFFFF,
                                        .restart_interval = 0,
                                        .container = CODEC_CONTAINER_JFIF,
                                        .component_set = 0,
                                        .sampling_h = {2, 1, 1, 0},
                                        .sampling_v = {1, 1, 1, 0},
                                        .quant_tables = {},
                                        .dc_tables = {},
                                        .ac_tables = {},
                                        .tile_byte_counts = nullptr,
                                        .tile_offsets = nullptr,
                                        .tile_count = 0,
                                        .density_units = 0,
                                        .x_density = 0.0,
                                        .y_density = 0.0,
                                        .read_fn = nullptr,
                                        .marker_read_fn = nullptr,
                                        .strip_width = 0,
                                        .strip_height = 0,
                                        .memory = 0,
                                        .color_model = 0,
                                        .channel_bits = {8, 8, 8, 0},
                                        .channel_padding = {0, 0, 0, 0},
                                        .qfactor = 25,
                                        .write_fn = nullptr,
                                        .marker_fn = nullptr,
                                        .window_x0 = 0,
                                        .window_y0 = 0,
                                        .window_x1 = 0xFFFF,
                                        .window_y1 = 0xFFFF,
                                        .top_down = false};

// Huffman counts must form a prefix code, with symbols the coder can use:
// DC categories up to 11, AC sizes up to 10.
bool huffman_definition_sound(uint16_t kind, const uint8_t* definition, uint16_t symbols) {
  // code is the first free code of the current length, so it may reach 1 << length, when all are
  // used, but not pass it. Three codes of length 1 give 3 > 2 and fail; one of length 2 and five
  // of length 3 give 1, then 2 + 5 = 7 of 8, and pass.
  uint32_t code = 0;
  for (int length = 1; length <= 16; ++length) {
    code += definition[length - 1];
    if (code > (1u << length)) return false;
    code <<= 1;
  }
  for (uint16_t k = 0; k < symbols; ++k) {
    const uint8_t s = definition[16 + k];
    // The low four bits of an AC symbol are the size, the high four the zero run, which is not
    // limited here. The limits match the clamps in the Huffman encoder.
    if (kind == TABLE_DC ? s > 11 : (s & 15) > 10) return false;
  }
  return true;
}

}  // namespace

// Kept row by row; codec_scale_quant_table puts the steps into zigzag order.
const std::array<uint8_t, 64> annex_k1_luma_quant = {
    16, 11,  10,  16, 24, 40, 51, 61, 12,  12,  14,  19,  26, 58, 60, 55,  14,  13,  16,  24, 40, 57,
    69, 56,  14,  17, 22, 29, 51, 87, 80,  62,  18,  22,  37, 56, 68, 109, 103, 77,  24,  35, 55, 64,
    81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98,  112, 100, 103, 99};

const std::array<uint8_t, 64> annex_k2_chroma_quant = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                                       24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                                       99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                                       99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// A Huffman definition is 16 counts, of the codes of 1 to 16 bits, then the symbols in code order.
// Here the counts add up to 12, so the table takes 28 bytes.
const std::array<uint8_t, DC_TABLE_BYTES> annex_k3_luma_dc = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0,  0,
                                                              0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

const std::array<uint8_t, DC_TABLE_BYTES> annex_k4_chroma_dc = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0,  0,
                                                                0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// The counts add up to 162 symbols, the most codec_check_table takes for AC: 178 bytes in all.
const std::array<uint8_t, AC_TABLE_BYTES> annex_k5_luma_ac = {
    0,    2,    1,    3,    3,    2,    4,    3,    5,    5,    4,    4,    0,    0,    1,    0x7d, 0x01, 0x02,
    0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71, 0x14, 0x32,
    0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09,
    0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39,
    0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63,
    0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85,
    0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5,
    0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5,
    0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4,
    0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

const std::array<uint8_t, AC_TABLE_BYTES> annex_k6_chroma_ac = {
    0,    2,    1,    2,    4,    4,    3,    4,    7,    5,    4,    4,    0,    1,    2,    0x77, 0x00, 0x01,
    0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13, 0x22, 0x32, 0x81,
    0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16,
    0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38,
    0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a,
    0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3,
    0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3,
    0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3,
    0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

// Indexed by component set. The second and third component point at the same tables, which lets
// jpeg_dedupe_tables match them by address without comparing bytes.
const std::array<ComponentSet, 4> component_sets = {{
    {3,
     {annex_k1_luma_quant.data(), annex_k2_chroma_quant.data(), annex_k2_chroma_quant.data(), nullptr},
     {annex_k3_luma_dc.data(), annex_k4_chroma_dc.data(), annex_k4_chroma_dc.data(), nullptr},
     {annex_k5_luma_ac.data(), annex_k6_chroma_ac.data(), annex_k6_chroma_ac.data(), nullptr}},
    {1, {annex_k1_luma_quant.data()}, {annex_k3_luma_dc.data()}, {annex_k5_luma_ac.data()}},
    {0, {}, {}, {}},
    {0, {}, {}, {}},
}};

// Bits and padding fill whole bytes: 5 + 5 + 5 + 1 is 16 bits, hence 2 bytes a pixel. The position
// is stored as jpeg_scan.pixel_format and picks the row of layout_allowed, so the two must keep
// the same order.
const std::array<PixelFormatDesc, 4> pixel_formats = {{
    {{8, 0, 0, 0}, {0, 0, 0, 0}, 1, 1},
    {{5, 5, 5, 0}, {0, 0, 1, 0}, 3, 2},
    {{8, 8, 8, 0}, {0, 0, 0, 0}, 3, 3},
    {{8, 8, 8, 0}, {0, 0, 8, 0}, 3, 4},
}};

// The MCU is 8 times the largest factor each way: factors of 4 across and 1 down give 32 x 8. The
// position picks the column of layout_allowed.
const std::array<SamplingLayout, 4> sampling_layouts = {{
    {{2, 1, 1, 0}, {1, 1, 1, 0}, 3, 16, 8},
    {{1, 1, 1, 0}, {1, 1, 1, 0}, 3, 8, 8},
    {{2, 1, 1, 0}, {2, 1, 1, 0}, 3, 16, 16},
    {{4, 1, 1, 0}, {1, 1, 1, 0}, 3, 32, 8},
}};

// Each entry multiplies JPEG_BAND_LIMIT_MCUS, so a 0 would give a band limit of 0, not an error.
const std::array<std::array<uint16_t, 4>, 4> layout_allowed = {
    {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}};

// Model 2 has no channels, so jpeg_bits_per_pixel ends with a total of 0 and refuses it.
const std::array<uint16_t, 3> model_channels = {3, 1, 0};

// Constant initialization lets each thread reach its copy without a first-use set-up.
alignas(32) thread_local constinit std::array<JpegBlock, JPEG_MCU_BLOCKS> jpeg_mcu_blocks{};
alignas(
    32) thread_local constinit std::array<std::array<uint8_t, JPEG_BAND_ROW_BYTES>, JPEG_BAND_ROWS> jpeg_band_rows{};
// Filled on each thread with the addresses of that thread's own rows. Handed to another thread,
// the pointers still lead to the first one's rows, and they dangle once it ends.
thread_local const std::array<uint8_t*, JPEG_BAND_ROWS> jpeg_band_row_ptrs = [] {
  std::array<uint8_t*, JPEG_BAND_ROWS> p{};
  for (int r = 0; r < JPEG_BAND_ROWS; ++r) p[r] = jpeg_band_rows[r].data();
  return p;
}();

// Overwrites the whole record, so a caller's own settings must be made afterwards.
void codec_default_params(CodecParams* p) { *p = kDefaultParams; }
void codec_default_params2(CodecParams* p) { codec_default_params(p); }

// The pointers handed back lead into the constant component_sets and are not the caller's to free;
// on an error they are left unset.
CodecStatus codec_get_component_set_tables(uint16_t set, const TablePtrs** quant, const TablePtrs** dc,
                                           const TablePtrs** ac) {
  if (set >= component_sets.size()) return ERR_COMPONENTS;
  *quant = &component_sets[set].quant;
  *dc = &component_sets[set].dc;
  *ac = &component_sets[set].ac;
  return 0;
}

// 50 keeps the table as it is and larger values coarsen it: at 25 a step of 16 becomes 400 / 50 =
// 8. out is in zigzag order, so it must not be the same array as table, or steps would be
// overwritten before they are read.
CodecStatus codec_scale_quant_table(const uint8_t* table, uint16_t qfactor, uint8_t* out) {
  if (qfactor == 0 || qfactor > 255) return ERR_QFACTOR_RANGE;
  for (int i = 0; i < 64; ++i) {
    // At most 255 * 255 = 65025, which still fits 16 bits.
    const uint16_t product = static_cast<uint16_t>(qfactor * table[jpeg_zigzag[i]]);
    uint16_t v = product / 50;
    if (v > 255) v = 255;
    // The floor also keeps a small product such as 1 * 10 / 50 = 0 from becoming a zero step,
    // which codec_check_table refuses.
    if (v < 2) v = 2;
    out[i] = static_cast<uint8_t>(v);
  }
  return 0;
}

// length is the table's size in bytes: 64 for a quantizer, 16 plus the symbols for a Huffman
// definition. No size is passed in, so the caller must own as many bytes as the counts claim, up
// to the limits below.
CodecStatus codec_check_table(uint16_t kind, const uint8_t* table, uint16_t* length) {
  if (kind == TABLE_QUANT) {
    for (int i = 0; i < 64; ++i)
      if (table[i] == 0) return ERR_QUANT_TABLE;
    *length = 64;
    return 0;
  }
  if (kind != TABLE_DC && kind != TABLE_AC) return ERR_TABLE_KIND;
  uint16_t symbols = 0;
  for (int i = 0; i < 16; ++i) symbols += table[i];
  *length = static_cast<uint16_t>(16 + symbols);
  const bool dc = kind == TABLE_DC;
  // 12 DC symbols are the categories 0 to 11; 162 AC symbols are 16 runs times 10 sizes, plus
  // end-of-block and the run of 16 zeros.
  const uint16_t low = dc ? 2 : 13, high = dc ? 12 : 162;
  // The count is tested first, so no more than 162 symbols are read from a table with wild counts.
  if (symbols < low || symbols > high || !huffman_definition_sound(kind, table, symbols))
    return dc ? CodecStatus(ERR_DC_TABLE) : CodecStatus(ERR_AC_TABLE);
  return 0;
}

CodecStatus codec_check_sampling(uint16_t set, const Words4& h, const Words4& v, uint16_t* mcu_width,
                                 uint16_t* mcu_height) {
  if (set >= component_sets.size()) return ERR_COMPONENTS;
  uint16_t hmax = 0, vmax = 0, largest = 0, sum = 0;
  auto valid = [](uint16_t f) { return f == 1 || f == 2 || f == 4; };
  for (uint16_t c = 0; c < component_sets[set].count; ++c) {
    if (!valid(h[c]) || !valid(v[c])) return ERR_SAMPLING;
    hmax = std::max(hmax, h[c]);
    vmax = std::max(vmax, v[c]);
    largest = std::max<uint16_t>(largest, h[c] * v[c]);
    sum = static_cast<uint16_t>(sum + h[c] * v[c]);
  }
  // One component must have both the largest h and the largest v: 2 x 1 beside 1 x 2 gives 4
  // against 2 and fails. The sum is the blocks in an MCU, which JPEG limits to 10; factors of 2 x
  // 2, 1 x 1 and 1 x 1 make 6.
  if (hmax * vmax != largest || sum > 10) return ERR_SAMPLING;
  *mcu_width = 8 * hmax;
  *mcu_height = 8 * vmax;
  return 0;
}

// Padding counts too, so 5, 5 and 5 bits with 1 of padding give 16. sum is written only on
// success.
CodecStatus jpeg_bits_per_pixel(uint16_t color_model, const Words4& bits, const Words4& padding, uint16_t* sum) {
  if (color_model >= model_channels.size()) return ERR_MODE;
  uint16_t total = 0;
  for (uint16_t c = 0; c < model_channels[color_model]; ++c)
    total = static_cast<uint16_t>(total + (bits[c] + padding[c]));
  if (total == 0) return ERR_PIXEL_FORMAT;
  *sum = total;
  return 0;
}

// Fills jpeg_scan step by step, so after ERR_SAMPLING or ERR_COMPONENTS the pixel format is
// already the new one. For set 1, h and v are not looked at and the layout index already in
// jpeg_scan is used.
CodecStatus jpeg_lookup_layout(uint16_t, uint16_t color_model, const Words4& bits, const Words4& padding, uint16_t set,
                               const Words4& h, const Words4& v, uint16_t* band_limit) {
  if (color_model > 1) return ERR_MODE;
  uint16_t format = 0;
  // All four words are compared, so the unused channels must be 0 for a match.
  while (format < pixel_formats.size() &&
         (pixel_formats[format].bits != bits || pixel_formats[format].padding != padding))
    ++format;
  if (format == pixel_formats.size()) return ERR_PIXEL_FORMAT;
  jpeg_scan.pixel_format = format;
  jpeg_scan.bytes_per_pixel = pixel_formats[format].bytes_per_pixel;
  if (set == 0) {
    uint16_t layout = 0;
    while (layout < sampling_layouts.size() && (sampling_layouts[layout].h != h || sampling_layouts[layout].v != v))
      ++layout;
    if (layout == sampling_layouts.size()) return ERR_SAMPLING;
    const SamplingLayout& l = sampling_layouts[layout];
    jpeg_scan.layout = layout;
    jpeg_scan.mcu_width = l.mcu_width;
    jpeg_scan.mcu_height = l.mcu_height;
    jpeg_scan.components = l.components;
    // Bytes across one MCU: 3 a pixel and 16 pixels make 48.
    jpeg_scan.mcu_row_bytes = jpeg_scan.bytes_per_pixel * l.mcu_width;
  } else if (set != 1) {
    return ERR_COMPONENTS;
  }
  const SamplingLayout& l = sampling_layouts[jpeg_scan.layout];
  for (uint16_t c = 0; c < l.components; ++c) jpeg_scan.blocks[c] = l.h[c] * l.v[c];
  *band_limit = layout_allowed[format][jpeg_scan.layout] * JPEG_BAND_LIMIT_MCUS;
  return 0;
}

// 0 means equal, as with memcmp, but ERR_DIFFERENT tells nothing about order.
CodecStatus jpeg_compare_bytes(const uint8_t* a, const uint8_t* b, uint16_t count) {
  return std::memcmp(a, b, count) == 0 ? CodecStatus(0) : ERR_DIFFERENT;
}

// Gives each table the index of the first one with the same content and turns count from tables
// into distinct tables. The numbers are indexes and can have gaps: A, A, B gives 0, 0, 2 and a
// count of 2. On an error count keeps its value, though numbers may be partly filled.
CodecStatus jpeg_dedupe_tables(uint16_t* count, uint16_t kind, std::span<const uint8_t* const> tables,
                               std::span<uint16_t> numbers) {
  if (kind > TABLE_AC) return ERR_TABLE_KIND;
  std::array<uint16_t, 16> lengths{};
  const uint16_t n = *count;
  if (n > lengths.size() || n > tables.size() || n > numbers.size()) return ERR_TABLE_KIND;
  uint16_t groups = 0;
  for (uint16_t i = 0; i < n; ++i) {
    const CodecStatus rc = codec_check_table(kind, tables[i], &lengths[i]);
    if (rc != 0) return rc;
    // The same address means the same table, so the byte comparison is needed only when no earlier
    // pointer matches.
    uint16_t j = 0;
    while (j < i && tables[j] != tables[i]) ++j;
    if (j == i) {
      // Only the first table of each group, where numbers[j] == j, is compared. Lengths are tested
      // before bytes, so the comparison does not run past the shorter table.
      j = 0;
      while (j < i && !(numbers[j] == j && lengths[j] == lengths[i] &&
                        jpeg_compare_bytes(tables[j], tables[i], lengths[i]) == 0))
        ++j;
    }
    if (j < i) {
      numbers[i] = numbers[j];
    } else {
      numbers[i] = i;
      ++groups;
    }
  }
  *count = groups;
  return 0;
}
