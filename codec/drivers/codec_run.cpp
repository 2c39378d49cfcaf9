#include "codec/drivers/codec_run.h"

CodecRun codec_run;

// The codec's parts reach their records by these names.
CodecParams& jpeg_params = codec_run.core.params;
JpegScanParams& jpeg_scan_params = codec_run.core.scan_params;
JpegScan& jpeg_scan = codec_run.core.scan;
QuantTableSlots& jpeg_qtables = codec_run.core.qtables;
DcTableSlots& jpeg_dc_tables = codec_run.core.dc_tables;
AcTableSlots& jpeg_ac_tables = codec_run.core.ac_tables;
DcPredictors& jpeg_dc_pred = codec_run.core.dc_pred;
DecodeTarget& decode_target = codec_run.core.target;
JpegStream& jpeg_stream = codec_run.core.stream;
JpegTilePlan& jpeg_tiles = codec_run.core.tiles;
CodingTableSets& coding_tables = codec_run.core.coding_tables;
HuffBitWriter& JpegBitIo::writer = codec_run.core.bit_writer;
HuffBitReader& JpegBitIo::reader = codec_run.core.bit_reader;
ScanDriversState& scan_drivers_state = codec_run.core.scan_drivers;
JfifReaderState& jfif_reader = codec_run.core.jfif_reader;
JfifWriterState& jfif_writer_state = codec_run.core.jfif_writer;
JtifFindings& jtif_found = codec_run.core.jtif_found;
JtifState& jtif_state = codec_run.core.jtif;
CodecDriverState& codec_driver = codec_run.driver;
CodecScreenOut& codec_screen = codec_run.screen;
CodecVgaOut& codec_vga = codec_run.vga;
int16_t& decompress_bmp_kind = codec_run.bmp_kind;

namespace {

// The blocks a run owns, and the worker that may still read its state.
void release_core() {
  jpeg_decoder_stop_ahead();
  jpeg_free_tile_arrays();
  coding_tables_release();
}

}  // namespace

void codec_run_begin() {
  // A run under way through the control layer keeps its record: the door is
  // refused when it starts the codec.
  if (codec_active != CODEC_IDLE) return;
  release_core();
  codec_free_io_buffer();
  codec_run = CodecRun{};
}

void codec_core_begin() {
  release_core();
  codec_run.core = CodecCoreRun{};
}
