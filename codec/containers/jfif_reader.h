// JFIF reader: the marker segments of a baseline sequential JPEG stream up to
// and including SOS, into the working record and the run's table slots.
#pragma once
#include <array>
#include <cstdint>

#include "codec/jpeg/codec_params.h"
#include "core/errors.h"

struct JfifReaderState {
  bool app0_expected;
  bool block_seen;
  uint16_t frame_components;
  bool frame_read;         // the frame header was read whole
  bool frame_mcu8;         // then: every component sampled 1x1
  bool thumbnail_skipped;  // past an uncounted thumbnail: fixed-size reads are over
  std::array<uint8_t, 3> quant_selector;
  std::array<uint8_t, 3> dc_selector;
  std::array<uint8_t, 3> ac_selector;
  uint16_t table_segments;
  std::array<bool, 4> quant_defined;
  std::array<bool, 2> dc_defined;
  std::array<bool, 2> ac_defined;
  CodecParams* run;  // the working record being read into
};

extern JfifReaderState& jfif_reader;  // a member of the codec's run record

CodecStatus jfif_read_markers(CodecParams* params);
CodecStatus jfif_read_app(uint16_t marker);
CodecStatus jfif_read_com();
CodecStatus jfif_read_sof();
CodecStatus jfif_read_sos();
CodecStatus jfif_read_dht();
CodecStatus jfif_read_dqt();
CodecStatus jfif_read_dri();
CodecStatus jfif_read_dnl();
void jfif_bind_component_tables();
