// JTIF: the system's JPEG-in-TIFF file, a little-endian TIFF with one
// directory of a fixed shape, the tables of the run, the tile arrays and the
// coded tiles. Writer and reader agree with each other, not with general
// TIFF readers: several entries hold offsets and the resolutions hold the
// 8 bytes of a 64-bit floating-point density.
#pragma once
#include <array>
#include <cstdint>

#include "codec/jpeg/codec_params.h"
#include "core/errors.h"

struct JtifEntry {
  uint16_t tag;
  uint16_t type;
  uint32_t count;
  uint32_t value;
};

constexpr uint16_t JTIF_TEMPLATE_ENTRIES = 21;
constexpr uint16_t JTIF_YCC_ENTRIES = 3;
// Count 0: taken from the file (or the run).
extern const std::array<JtifEntry, JTIF_TEMPLATE_ENTRIES> jtif_ifd_template;
extern const std::array<JtifEntry, JTIF_YCC_ENTRIES> jtif_ycc_entries;
extern const std::array<uint16_t, 4> jtif_photometric_by_set;

// Offsets of the parts of a JTIF file for a run.
struct JtifLayout {
  uint16_t samples;
  uint16_t entries;
  uint32_t bits_per_sample, reference, resolution, quant, dc, ac, tile_offsets, data;
};
// 0, or the code of a Huffman table definition that does not check.
CodecStatus jtif_layout(const CodecParams& params, uint16_t samples, JtifLayout* out);

CodecStatus jtif_write_header(const CodecParams* params);
CodecStatus jtif_write_tile_tables(const CodecParams* params);
// What the last header read found that the driver keeps.
struct JtifFindings {
  uint16_t samples;       // components per pixel once checked; 0 before
  bool orientation_seen;  // the header gives the row order
  bool file_top_down;     // then: the top line is stored first
};
extern JtifFindings& jtif_found;  // a member of the codec's run record

// What the container keeps between its calls in a run.
struct JtifState {
  uint32_t tables_offset;                        // where the tables of the file being written go
  std::array<uint8_t, AC_TABLE_BYTES> spare_dc;  // the tables read past the run's two slots
  std::array<uint8_t, AC_TABLE_BYTES> spare_ac;
};
extern JtifState& jtif_state;  // a member of the codec's run record

CodecStatus jtif_read_header(CodecParams* params);
int16_t jtif_compare_offsets(const int32_t* a, const int32_t* b);
