// Parameters of one codec run, the built-in tables a run is checked against,
// and the scan state of a run, shared by the JPEG core.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "core/errors.h"

// Compressed-data callbacks (contracts in data_stream.h).
using CodecReadFn = CodecStatus (*)(uint8_t** buffer, int32_t position, uint16_t* length, uint16_t* flag);
using CodecWriteFn = CodecStatus (*)(uint8_t** buffer, int32_t position, uint16_t* length, uint16_t flag);
// Writer side: supplies APPn and COM data.
using CodecMarkerFn = CodecStatus (*)(uint16_t marker, uint16_t* length, uint16_t* available, const uint8_t** data);
// Reader side: receives COM and unrecognised APPn data piece by piece.
using CodecMarkerReadFn = CodecStatus (*)(const uint8_t** data, uint16_t count, uint16_t info, uint16_t marker);

using Words4 = std::array<uint16_t, 4>;
using TablePtrs = std::array<const uint8_t*, 4>;

struct CodecParams {
  uint16_t width;
  uint16_t height;
  uint16_t tile_width;
  uint16_t tile_height;
  uint16_t restart_interval;
  uint16_t container;  // CODEC_CONTAINER_*
  uint16_t component_set;
  Words4 sampling_h;
  Words4 sampling_v;
  TablePtrs quant_tables;
  TablePtrs dc_tables;
  TablePtrs ac_tables;
  uint32_t* tile_byte_counts;
  uint32_t* tile_offsets;
  uint16_t tile_count;
  uint16_t density_units;
  double x_density;
  double y_density;
  CodecReadFn read_fn;
  CodecMarkerReadFn marker_read_fn;
  uint16_t strip_width;
  uint16_t strip_height;
  uint32_t memory;
  uint16_t color_model;
  Words4 channel_bits;
  Words4 channel_padding;
  uint16_t qfactor;
  CodecWriteFn write_fn;
  CodecMarkerFn marker_fn;
  uint16_t window_x0;
  uint16_t window_y0;
  uint16_t window_x1;
  uint16_t window_y1;
  bool top_down;  // coding: the source's rows come top line first
};

enum CodecContainer : uint16_t { CODEC_CONTAINER_KORV = 0, CODEC_CONTAINER_JFIF = 1, CODEC_CONTAINER_JTIF = 2 };
enum TableKind : uint16_t { TABLE_QUANT = 0, TABLE_DC = 1, TABLE_AC = 2 };
enum CodecMode : uint16_t { CODEC_MODE_COMPRESS = 1, CODEC_MODE_DECOMPRESS = 2 };

constexpr uint16_t QUANT_TABLE_BYTES = 64;
constexpr uint16_t DC_TABLE_BYTES = 16 + 12;
constexpr uint16_t AC_TABLE_BYTES = 16 + 162;
constexpr uint16_t JPEG_BAND_LIMIT_MCUS = 2047;

struct ComponentSet {
  uint16_t count;
  TablePtrs quant;
  TablePtrs dc;
  TablePtrs ac;
};

struct PixelFormatDesc {
  Words4 bits;
  Words4 padding;
  uint16_t components;
  uint16_t bytes_per_pixel;
};

struct SamplingLayout {
  Words4 h;
  Words4 v;
  uint16_t components;
  uint16_t mcu_width;
  uint16_t mcu_height;
};

extern const std::array<uint8_t, 64> annex_k1_luma_quant;
extern const std::array<uint8_t, 64> annex_k2_chroma_quant;
extern const std::array<uint8_t, DC_TABLE_BYTES> annex_k3_luma_dc;
extern const std::array<uint8_t, DC_TABLE_BYTES> annex_k4_chroma_dc;
extern const std::array<uint8_t, AC_TABLE_BYTES> annex_k5_luma_ac;
extern const std::array<uint8_t, AC_TABLE_BYTES> annex_k6_chroma_ac;

extern const std::array<ComponentSet, 4> component_sets;
extern const std::array<PixelFormatDesc, 4> pixel_formats;
extern const std::array<SamplingLayout, 4> sampling_layouts;
extern const std::array<std::array<uint16_t, 4>, 4> layout_allowed;
extern const std::array<uint16_t, 3> model_channels;
namespace codec_detail {
constexpr std::array<uint8_t, 64> make_zigzag() {
  std::array<uint8_t, 64> z{};
  int row = 0, col = 0;
  for (int i = 0; i < 64; ++i) {
    z[i] = static_cast<uint8_t>(row * 8 + col);
    const bool up = (row + col) % 2 == 0;
    if (up) {
      if (col == 7) ++row;
      else if (row == 0) ++col;
      else {
        --row;
        ++col;
      }
    } else {
      if (row == 7) ++col;
      else if (col == 0) ++row;
      else {
        ++row;
        --col;
      }
    }
  }
  return z;
}

constexpr std::array<uint8_t, 64> invert_zigzag(const std::array<uint8_t, 64>& z) {
  std::array<uint8_t, 64> p{};
  for (int i = 0; i < 64; ++i) p[z[i]] = static_cast<uint8_t>(i);
  return p;
}
}  // namespace codec_detail

// Entry i: natural index of the coefficient at zig-zag position i.
inline constexpr std::array<uint8_t, 64> jpeg_zigzag = codec_detail::make_zigzag();
// Entry i: zig-zag position of natural index i.
inline constexpr std::array<uint8_t, 64> jpeg_zigzag_position = codec_detail::invert_zigzag(jpeg_zigzag);

// What the control layer hands to the encoder or decoder start.
struct JpegScanParams {
  uint16_t mcus_across;
  uint16_t calls_per_tile;
  uint16_t restart_interval;
  uint16_t color_model;
  Words4 channel_bits;
  Words4 channel_padding;
  uint16_t component_set;
  uint16_t image_components;  // of the image: 1 for a grey one, else 3 (0 counts as 3)
  Words4 sampling_h;
  Words4 sampling_v;
  TablePtrs quant;
  TablePtrs dc;
  TablePtrs ac;
};

struct JpegScan {
  uint16_t pixel_format;
  uint16_t layout;
  uint16_t bytes_per_pixel;
  uint16_t mcu_width;
  uint16_t mcu_height;
  uint16_t components;  // of the sampling layout
  uint16_t mcu_row_bytes;
  Words4 blocks;  // blocks per MCU of each component
  uint16_t restart_countdown;
  uint16_t next_rst;
  uint16_t calls_left;
  uint16_t block_x;  // image column and row of the band unit being decoded, set by the control layer
  uint16_t block_y;
};

using JpegBlock = std::array<int16_t, 64>;
constexpr int JPEG_MCU_BLOCKS = 6;
constexpr int JPEG_BAND_ROWS = 16;
constexpr int JPEG_BAND_ROW_BYTES = 128;

using QuantTableSlots = std::array<std::array<uint8_t, QUANT_TABLE_BYTES>, 4>;
using DcTableSlots = std::array<std::array<uint8_t, DC_TABLE_BYTES>, 2>;
using AcTableSlots = std::array<std::array<uint8_t, AC_TABLE_BYTES>, 2>;

// The records of the running operation: each a member of the codec's run
// record, which a new run starts afresh.
extern CodecParams& jpeg_params;  // the working copy of the running operation
extern JpegScanParams& jpeg_scan_params;
extern JpegScan& jpeg_scan;
// The run's table slots: a file's tables as read, or scaled copies to code with.
extern QuantTableSlots& jpeg_qtables;
extern DcTableSlots& jpeg_dc_tables;
extern AcTableSlots& jpeg_ac_tables;
// The MCU's blocks and the staging rows are each thread's own: the band
// coders' worker threads convert MCUs of their own.
extern thread_local constinit std::array<JpegBlock, JPEG_MCU_BLOCKS> jpeg_mcu_blocks;
using DcPredictors = std::array<int16_t, JPEG_MCU_BLOCKS>;
extern DcPredictors& jpeg_dc_pred;
extern thread_local constinit std::array<std::array<uint8_t, JPEG_BAND_ROW_BYTES>, JPEG_BAND_ROWS> jpeg_band_rows;
extern thread_local const std::array<uint8_t*, JPEG_BAND_ROWS> jpeg_band_row_ptrs;

void codec_default_params(CodecParams* p);
void codec_default_params2(CodecParams* p);
CodecStatus codec_get_component_set_tables(uint16_t set, const TablePtrs** quant, const TablePtrs** dc,
                                           const TablePtrs** ac);
CodecStatus codec_scale_quant_table(const uint8_t* table, uint16_t qfactor, uint8_t* out);
CodecStatus codec_check_table(uint16_t kind, const uint8_t* table, uint16_t* length);
CodecStatus codec_check_sampling(uint16_t set, const Words4& h, const Words4& v, uint16_t* mcu_width,
                                 uint16_t* mcu_height);
CodecStatus jpeg_bits_per_pixel(uint16_t color_model, const Words4& bits, const Words4& padding, uint16_t* sum);
CodecStatus jpeg_lookup_layout(uint16_t mode, uint16_t color_model, const Words4& bits, const Words4& padding,
                               uint16_t set, const Words4& h, const Words4& v, uint16_t* band_limit);
// tables must hold at least count entries, numbers as many.
CodecStatus jpeg_dedupe_tables(uint16_t* count, uint16_t kind, std::span<const uint8_t* const> tables,
                               std::span<uint16_t> numbers);
CodecStatus jpeg_compare_bytes(const uint8_t* a, const uint8_t* b, uint16_t count);
