#include "codec/codec.h"

#include "codec/drivers/decompress_doors.h"
#include "codec/drivers/vga_output.h"
#include "formats/compress_source.h"

void codec_reset() {
  coding_tables_reset();
  strip_planner_reset();
  codec_params_reset();
  data_stream_reset();
  huffman_encoder_reset();
  huffman_decoder_reset();
  codec_driver_state_reset();
  codec_control_reset();
  jtif_container_reset();
  jfif_reader = JfifReaderState{};
  codec_vga_reset();
  decompress_doors_reset();
  compress_source_reset();
}
