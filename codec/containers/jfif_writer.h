// JFIF writer: the marker segments from SOI to SOS in front of the scan, with
// the signature comment that records the row order, and EOI after it.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "codec/jpeg/codec_params.h"
#include "core/errors.h"

// The system's signatures: rows stored bottom line first (V1.00) or top line first (V1.01).
inline constexpr std::string_view JFIF_SIGNATURE_BOTTOM_UP = "KORV Imagineering Ltd. V1.00";
inline constexpr std::string_view JFIF_SIGNATURE_TOP_DOWN = "KORV Imagineering Ltd. V1.01";

// What the writer keeps while it writes a header.
struct JfifWriterState {
  const CodecParams* run;  // the working record being written
  uint16_t components;     // coded components
};
extern JfifWriterState& jfif_writer_state;  // a member of the codec's run record

CodecStatus jfif_write_header(const CodecParams* params);
CodecStatus jfif_write_app(uint16_t marker);
CodecStatus jfif_write_app0_body();
CodecStatus jfif_write_signature();
CodecStatus jfif_write_dqt();
CodecStatus jfif_write_dri();
CodecStatus jfif_write_dht();
CodecStatus jfif_write_sof();
CodecStatus jfif_write_sos();
CodecStatus jfif_write_eoi();

// Distinct tables of one kind over the coded components, numbered from 0 in
// the order of first use.
struct JfifTableIds {
  uint16_t count;
  std::array<uint16_t, 4> id;              // per component
  std::array<const uint8_t*, 4> distinct;  // per id
};
CodecStatus jfif_number_tables(uint16_t kind, const TablePtrs& tables, uint16_t components, JfifTableIds* out);
