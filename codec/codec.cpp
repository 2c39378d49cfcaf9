/*
 * Marks the codec idle, then begins its shared records afresh.
 */
#include "codec/codec.h"

#include "codec/drivers/codec_run.h"
#include "formats/compress_source.h"

void codec_reset() {
  codec_active = CODEC_IDLE;
  codec_run_begin();
  compress_source_reset();
}
