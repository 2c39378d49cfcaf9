#include "codec/jpeg/scan_drivers.h"

#include <algorithm>
#include <array>

#include "codec/drivers/codec_driver_state.h"
#include "codec/jpeg/coding_tables.h"
#include "codec/jpeg/dct.h"
#include "codec/jpeg/decoder_output.h"
#include "codec/jpeg/encoder_input.h"
#include "codec/jpeg/huffman_decoder.h"
#include "codec/jpeg/huffman_encoder.h"
#include "core/errors.h"

namespace {

using RowTable = std::array<uint8_t*, JPEG_BAND_ROWS>;

// A one-component run is coded in 8 x 8 units whatever its factors say.
CodecStatus start_common(const JpegScanParams* params, uint16_t mode) {
  jpeg_scan_params = *params;
  JpegScanParams& s = jpeg_scan_params;
  uint16_t set = s.component_set;
  Words4 h = s.sampling_h, v = s.sampling_v;
  if (set == 1 || jpeg_coded_components() == 1) {
    if (set == 1) set = 0;
    h = v = {1, 1, 1, 0};
  }
  uint16_t limit = 0;
  CodecStatus rc = jpeg_lookup_layout(mode, s.color_model, s.channel_bits, s.channel_padding, set, h, v, &limit);
  if (rc != 0) return rc;
  if (limit == 0) return ERR_LAYOUT;
  for (uint16_t kind : {TABLE_QUANT, TABLE_DC, TABLE_AC}) {
    rc = jpeg_build_coding_tables(mode, kind);
    if (rc != 0) return rc;
  }
  jpeg_scan.next_rst = 0;
  jpeg_scan.restart_countdown = s.restart_interval;
  return 0;
}

// The coding tables of each component, looked up once a band: they cannot
// change while a band is coded.
struct ComponentTables {
  std::array<const void*, 3> quant, dc, ac;
};

ComponentTables component_tables(uint16_t components, uint16_t mode) {
  ComponentTables t{};
  for (uint16_t c = 0; c < components; ++c) {
    t.quant[c] = jpeg_component_table(TABLE_QUANT, c, mode);
    t.dc[c] = jpeg_component_table(TABLE_DC, c, mode);
    t.ac[c] = jpeg_component_table(TABLE_AC, c, mode);
  }
  return t;
}

void encode_blocks(uint16_t components, const ComponentTables& t) {
  int block = 0;
  for (uint16_t c = 0; c < components; ++c) {
    const auto& q = *static_cast<const QuantEncodeTable*>(t.quant[c]);
    for (uint16_t k = 0; k < jpeg_scan.blocks[c]; ++k, ++block) dct_forward_quantize(jpeg_mcu_blocks[block], q);
  }
}

CodecStatus code_blocks(uint16_t components, const ComponentTables& t) {
  int block = 0;
  for (uint16_t c = 0; c < components; ++c) {
    const auto& dc = *static_cast<const HuffEncodeDc*>(t.dc[c]);
    const auto& ac = *static_cast<const HuffEncodeAc*>(t.ac[c]);
    for (uint16_t k = 0; k < jpeg_scan.blocks[c]; ++k, ++block) {
      if (huff_block_fits()) {
        huff_encode_block_fast(jpeg_mcu_blocks[block], &jpeg_dc_pred[c], dc, ac);
        continue;
      }
      const CodecStatus rc = huff_encode_block_checked(jpeg_mcu_blocks[block], &jpeg_dc_pred[c], dc, ac);
      if (rc != 0) return rc;
    }
  }
  return 0;
}

CodecStatus decode_blocks(uint16_t components, const ComponentTables& t) {
  const bool checked_only = jpeg_scan_params.restart_interval != 0;
  int block = 0;
  for (uint16_t c = 0; c < components; ++c) {
    const auto* q = static_cast<const QuantDecodeTable*>(t.quant[c]);
    const auto* dc = static_cast<const HuffDecodeTable*>(t.dc[c]);
    const auto* ac = static_cast<const HuffDecodeTable*>(t.ac[c]);
    if (q == nullptr || dc == nullptr || ac == nullptr) return ERR_BAD_FORMAT;
    for (uint16_t k = 0; k < jpeg_scan.blocks[c]; ++k, ++block) {
      JpegBlock& b = jpeg_mcu_blocks[block];
      const CodecStatus rc = checked_only || !huff_block_in_buffer()
                                 ? huff_decode_block_checked(b, &jpeg_dc_pred[c], dc, ac)
                                 : huff_decode_block_fast(b, &jpeg_dc_pred[c], dc, ac);
      if (rc != 0) return rc;
      dct_dequantize_inverse(b, *q);
    }
  }
  return 0;
}

// Writes the decoded MCU k's part of the rectangle.
void write_mcu(uint16_t k, const BandUnitRect& r, uint8_t* const* row_ptrs, uint16_t components) {
  const uint16_t W = jpeg_scan.mcu_width, H = jpeg_scan.mcu_height, p = jpeg_scan.bytes_per_pixel;
  const uint32_t left = uint32_t{k} * W, right = left + W - 1;
  const uint32_t x0 = std::max<uint32_t>(left, r.x0), x1 = std::min<uint32_t>(r.x1, right);
  if (r.x0 > r.x1 || x0 > x1 || r.y0 > r.y1) return;
  const uint16_t rows = static_cast<uint16_t>(std::min<uint32_t>(r.y1 - r.y0 + 1u, JPEG_BAND_ROWS));
  RowTable out{};
  for (uint16_t i = 0; i < rows; ++i) out[i] = row_ptrs[i] + size_t{x0 - r.x0} * p;
  if (x0 == left && x1 == right && r.y0 == 0 && r.y1 == H - 1) {
    ycc_convert_mcu(out.data(), components);
    return;
  }
  ycc_convert_mcu(jpeg_band_row_ptrs.data(), components);
  const StripRect staged = {static_cast<uint16_t>(x0 - left), r.y0, static_cast<uint16_t>(x1 - left),
                            static_cast<uint16_t>(r.y0 + rows - 1)};
  ycc_copy_strip_to_lines(out.data(), staged);
}

}  // namespace

uint16_t jpeg_coded_components() {
  return jpeg_scan_params.component_set == 1 || codec_driver.components == 1 ? 1 : 3;
}

CodecStatus jpeg_encoder_start(const JpegScanParams* params) {
  const CodecStatus rc = start_common(params, CODEC_MODE_COMPRESS);
  if (rc == 0) jpeg_bits.stuff_ff = 1;
  return rc;
}

CodecStatus jpeg_encoder_start_scan() {
  const CodecStatus rc = huff_bitwriter_init();
  if (rc != 0) return rc;
  jpeg_reset_dc_predictors();
  jpeg_scan.calls_left = jpeg_scan_params.calls_per_tile;
  return 0;
}

CodecStatus jpeg_encode_band(uint16_t width, uint16_t rows, uint8_t* const* row_ptrs) {
  const uint16_t W = jpeg_scan.mcu_width, H = jpeg_scan.mcu_height, components = jpeg_coded_components();
  if (rows > H) return ERR_BAND_ROW;
  RowTable local{};
  std::copy_n(row_ptrs, rows, local.begin());
  uint16_t left = width;
  const uint16_t across = jpeg_scan_params.mcus_across;
  const ComponentTables tables = component_tables(components, CODEC_MODE_COMPRESS);
  for (uint16_t k = 0; k < across; ++k) {
    const uint16_t valid = std::min(W, left);
    if (valid == W && rows == H) {
      ycc_extract_mcu(local.data(), components);
    } else {
      ycc_load_band(local.data(), valid, rows);
      ycc_extract_mcu(jpeg_band_row_ptrs.data(), components);
    }
    encode_blocks(components, tables);
    CodecStatus rc = code_blocks(components, tables);
    if (rc == 0) rc = huff_restart_after_mcu(jpeg_scan.calls_left == 1 && k + 1 == across);
    if (rc != 0) return rc;
    if (W < left) {
      for (uint16_t i = 0; i < rows; ++i) local[i] += jpeg_scan.mcu_row_bytes;
      left = static_cast<uint16_t>(left - W);
    } else {
      left = 0;
    }
  }
  if (--jpeg_scan.calls_left == 0) return huff_bitwriter_flush();
  return 0;
}

CodecStatus jpeg_decoder_start(const JpegScanParams* params) { return start_common(params, CODEC_MODE_DECOMPRESS); }

CodecStatus jpeg_decoder_start_scan() {
  const CodecStatus rc = huff_bitreader_start_scan();
  if (rc != 0) return rc;
  jpeg_scan.calls_left = jpeg_scan_params.calls_per_tile;
  jpeg_scan.block_x = jpeg_scan.block_y = 0;
  if (jpeg_coded_components() == 1)
    for (JpegBlock& b : jpeg_mcu_blocks) b.fill(0);
  return 0;
}

CodecStatus jpeg_decode_band(const BandUnitRect& rect, uint8_t* const* row_ptrs) {
  const uint16_t components = jpeg_coded_components();
  const ComponentTables tables = component_tables(components, CODEC_MODE_DECOMPRESS);
  for (uint16_t k = 0; k < jpeg_scan_params.mcus_across; ++k) {
    CodecStatus rc = huff_restart_before_mcu();
    if (rc != 0) return rc;
    // No data bits are left: a marker or the end of the data came before the MCU.
    if (jpeg_bits.zero_bits >= 32) return ERR_END_OF_DATA;
    rc = decode_blocks(components, tables);
    if (rc != 0) return rc;
    write_mcu(k, rect, row_ptrs, components);
  }
  --jpeg_scan.calls_left;
  jpeg_scan.block_x = 0;
  jpeg_scan.block_y = static_cast<uint16_t>(jpeg_scan.block_y + jpeg_scan.mcu_height);
  return 0;
}
