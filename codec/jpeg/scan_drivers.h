// Scan drivers: start the encoder or decoder of a run, start each tile's
// entropy-coded segment, and code one band unit (a row of MCUs) per call.
#pragma once
#include <array>
#include <cstdint>

#include "codec/jpeg/codec_params.h"
#include "codec/jpeg/coding_tables.h"
#include "codec/jpeg/decode_target.h"
#include "codec/jpeg/huffman_decoder.h"
#include "core/errors.h"

// The coding tables of each component, looked up once a band: they cannot
// change while a band is coded.
struct ComponentTables {
  std::array<const void*, 3> quant, dc, ac;
};

// How each MCU of a scan is coded: its tables, and each block's coding and
// quantiser table in order.
struct McuCoding {
  uint16_t components = 0, blocks = 0;
  ComponentTables tables{};
  std::array<HuffBlockCoding, JPEG_MCU_BLOCKS> coding{};
  std::array<const QuantDecodeTable*, JPEG_MCU_BLOCKS> quant{};
};

// What the scan drivers keep for a run.
struct ScanDriversState {
  unsigned band_threads = 1;  // the calling thread included
  McuCoding ahead_coding;     // the scan's coding, for the worker decoding ahead
};
extern ScanDriversState& scan_drivers_state;  // a member of the codec's run record

// A rectangle relative to a band unit's top-left corner; x0 > x1: nothing is written.
struct BandUnitRect {
  uint16_t x0, y0, x1, y1;
};

CodecStatus jpeg_encoder_start(const JpegScanParams* params);
CodecStatus jpeg_encoder_start_scan();
// Codes mcus_across MCUs from rows rows (at most one MCU height) of width pixels.
CodecStatus jpeg_encode_band(uint16_t width, uint16_t rows, uint8_t* const* row_ptrs);
// Rows in B, G, R order until the driver gives the run its target.
CodecStatus jpeg_decoder_start(const JpegScanParams* params);
// Where the run's pixels go, kept in decode_target: once the decoder has
// started and the target is placed, before the first band.
void jpeg_decoder_set_target(const DecodeTarget& target);
CodecStatus jpeg_decoder_start_scan();
// row_ptrs: one per row of the rectangle, each at its first column.
CodecStatus jpeg_decode_band(const BandUnitRect& rect, uint8_t* const* row_ptrs);
// Ends decoding ahead (with threads to spare, a worker decodes the rest of
// the scan), waiting for the worker: when a run ends, fails or is abandoned.
void jpeg_decoder_stop_ahead();

// The components the run codes: 1 for a one-component run, else 3.
uint16_t jpeg_coded_components();
