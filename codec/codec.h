// The compression codec: KORV, JFIF and JTIF containers, the baseline JPEG
// core, its control layer and the drivers' shared state.
#pragma once
#include "codec/codec_control.h"
#include "codec/codec_driver_state.h"
#include "codec/codec_params.h"
#include "codec/coding_tables.h"
#include "codec/compressed_identify.h"
#include "codec/data_stream.h"
#include "codec/dct.h"
#include "codec/decoder_output.h"
#include "codec/encoder_input.h"
#include "codec/huffman_decoder.h"
#include "codec/huffman_encoder.h"
#include "codec/jfif_reader.h"
#include "codec/jfif_writer.h"
#include "codec/jtif_container.h"
#include "codec/korv_format.h"
#include "codec/output_format.h"
#include "codec/scan_drivers.h"
#include "codec/strip_planner.h"

// Tests: every program-wide record of the codec back to its start, blocks released.
void codec_reset();
