// The compression codec: KORV container, baseline JPEG core and the drivers' shared state.
#pragma once
#include "codec/codec_driver_state.h"
#include "codec/codec_params.h"
#include "codec/coding_tables.h"
#include "codec/data_stream.h"
#include "codec/dct.h"
#include "codec/encoder_input.h"
#include "codec/huffman_decoder.h"
#include "codec/huffman_encoder.h"
#include "codec/korv_format.h"
#include "codec/strip_planner.h"

// Tests: every program-wide record of the codec back to its start, blocks released.
void codec_reset();
