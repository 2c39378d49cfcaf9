// One record for everything a compression or decompression run keeps
// between its calls. The records the codec's parts name (jpeg_params,
// codec_driver, jfif_reader, ...) are references to its members, so a run
// that starts from a fresh record finds nothing of the last one's, failed or
// not.
#pragma once
#include <cstdint>

#include "codec/containers/jfif_reader.h"
#include "codec/containers/jfif_writer.h"
#include "codec/containers/jtif_container.h"
#include "codec/drivers/codec_control.h"
#include "codec/drivers/codec_driver_state.h"
#include "codec/drivers/decompress_doors.h"
#include "codec/drivers/vga_output.h"
#include "codec/jpeg/codec_params.h"
#include "codec/jpeg/coding_tables.h"
#include "codec/jpeg/data_stream.h"
#include "codec/jpeg/decode_target.h"
#include "codec/jpeg/huffman_decoder.h"
#include "codec/jpeg/huffman_encoder.h"
#include "codec/jpeg/scan_drivers.h"
#include "codec/jpeg/strip_planner.h"

// What the control layer and the layers below keep: begun afresh by each
// codec_compress_start and codec_decompress_start.
struct CodecCoreRun {
  CodecParams params;
  JpegScanParams scan_params;
  alignas(64) JpegScan scan;  // read by worker threads, apart from dc_pred
  QuantTableSlots qtables;
  DcTableSlots dc_tables;
  AcTableSlots ac_tables;
  // Written for every block while worker threads read the scan state: a line of its own.
  alignas(64) DcPredictors dc_pred;
  DecodeTarget target;
  JpegStream stream;
  JpegTilePlan tiles;
  CodingTableSets coding_tables = coding_tables_empty;
  HuffBitWriter bit_writer;
  HuffBitReader bit_reader;
  ScanDriversState scan_drivers;
  JfifReaderState jfif_reader;
  JfifWriterState jfif_writer;
  JtifFindings jtif_found;
  JtifState jtif;
  BandBook book;
};

// A whole run, begun afresh by every front door.
struct CodecRun {
  CodecCoreRun core;
  CodecDriverState driver;
  CodecScreenOut screen;
  CodecVgaOut vga;
  StreamPlacement placement;
  int16_t bmp_kind;
};

extern CodecRun codec_run;

// A front door's run begins: what the last run left allocated is released
// and the whole record starts afresh (not while the codec is active).
void codec_run_begin();
// The same for the control layer's part, as a compression or decompression starts.
void codec_core_begin();
