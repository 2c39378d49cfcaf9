// The compression codec: KORV, JFIF and JTIF containers, the baseline JPEG
// core, its control layer and the drivers' shared state.
#pragma once
#include "codec/drivers/codec_control.h"
#include "codec/drivers/codec_driver_state.h"
#include "codec/jpeg/codec_params.h"
#include "codec/jpeg/coding_tables.h"
#include "codec/containers/compressed_identify.h"
#include "codec/jpeg/data_stream.h"
#include "codec/jpeg/dct.h"
#include "codec/jpeg/decoder_output.h"
#include "codec/jpeg/encoder_input.h"
#include "codec/jpeg/huffman_decoder.h"
#include "codec/jpeg/huffman_encoder.h"
#include "codec/containers/jfif_reader.h"
#include "codec/containers/jfif_writer.h"
#include "codec/containers/jtif_container.h"
#include "codec/containers/korv_format.h"
#include "codec/containers/output_format.h"
#include "codec/drivers/compress_settings.h"
#include "codec/jpeg/scan_drivers.h"
#include "codec/jpeg/strip_planner.h"
#include "codec/jpeg/worker_pool.h"

// Tests: the codec idle and its run record begun afresh, blocks released;
// the compressor's source record is forgotten, not released.
void codec_reset();
