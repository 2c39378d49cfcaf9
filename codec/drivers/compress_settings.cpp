/*
 * Turns a caller's format and quality numbers into the codec_driver fields that describe the
 * compression to be done. codec_set_format resets the old settings and records the container
 * before it calls codec_set_quality, because that step reads korv_output to choose its scale.
 */
#include "codec/drivers/compress_settings.h"

#include "codec/containers/output_format.h"
#include "codec/drivers/codec_driver_state.h"
#include "codec/drivers/codec_run.h"
#include "core/errors.h"

namespace {

void reset_compress_settings() {
  codec_run_begin();
  CodecDriverState& d = codec_driver;
  d.components = 3;
  d.target = CODEC_TARGET_FILE;
  d.jfif_markers = true;
  d.quality = 4;
  d.bits = 24;
}

bool is_jtif(int16_t format) {
  return format == COMPRESS_FORMAT_JTIF || format == COMPRESS_FORMAT_KORV1JTIF || format == COMPRESS_FORMAT_KORV2JTIF;
}

}  // namespace

ErrorCode codec_set_format(int16_t format, int16_t qfactor, int16_t save_palette) {
  reset_compress_settings();
  if (format < COMPRESS_FORMAT_KORV || format > COMPRESS_FORMAT_KORV2JTIF) return ERR_BAD_FORMAT;
  CodecDriverState& d = codec_driver;
  d.format = static_cast<CompressFormat>(format);
  d.korv_output = format == COMPRESS_FORMAT_KORV;
  d.jtif = is_jtif(format);
  d.jfif_markers = !is_jtif(format);
  d.no_palette = !(format == COMPRESS_FORMAT_KORV && save_palette == 1);
  return codec_set_quality(qfactor);
}

// For KORV a number up to 100 is stored as q + 6: 7 gives 13 and 1x1 sampling, 49 gives 55 and
// 2x2. Above 100 it is halved and half height is set, so 150 gives 75. A negative number picks a
// preset, -1 being entry 0.
ErrorCode codec_set_quality(int16_t q) {
  CodecDriverState& d = codec_driver;
  d.half_height = false;
  if (q < QFACTOR_MC || q > 255) return ERR_QFACTOR;
  if (q < 0) {
    if (!d.korv_output) return ERR_QFACTOR;
    const QualityPresetEntry& p = quality_presets[-q - 1];
    if (p.sample_1x1) d.sample_1x1 = true;
    if (p.sample_2x2) d.sample_2x2 = true;
    d.quality = p.quality;
    d.half_height = p.half_height;
    return ERR_OK;
  }
  if (!d.korv_output) {
    d.quality = q;
  } else if (q <= 100) {
    d.quality = static_cast<int16_t>(q + 6);
    if (q + 6 < 14) d.sample_1x1 = true;
    if (q + 6 >= 55 && q + 6 <= 100) d.sample_2x2 = true;
  } else {
    d.quality = static_cast<int16_t>(q / 2);
    d.half_height = true;
  }
  return ERR_OK;
}
