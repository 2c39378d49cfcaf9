/*
 * Compresses the TARGA board's 512 by 480 screen into a file, reading pixels straight from the
 * board one band at a time. compress_targa_screen prepares codec_driver, compress_run opens the
 * target and loops over the bands, and compress_end follows whether or not that run succeeded. The
 * row count in codec_driver links the bands: it decides which board line is read next, so it has
 * to start at 0 for each run.
 */
#include "codec/drivers/targa_screen_compress.h"

#include "codec/containers/compressed_identify.h"
#include "codec/containers/korv_format.h"
#include "codec/containers/output_format.h"
#include "codec/drivers/compress_settings.h"
#include "codec/drivers/codec_control.h"
#include "codec/drivers/codec_driver_state.h"
#include "codec/drivers/compress_driver.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "display/targa/targa_driver.h"
#include "display/targa/targa_pixels.h"
#include "display/targa/targa_registers.h"

namespace {

bool is_board_depth(int bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32; }

// The board line of stored row k. Lines count from the bottom; a JFIF scan
// goes top line first, so it reads the board from the top down.
int16_t board_line(int rows_done, bool half, bool top_first) {
  int row = half ? 2 * rows_done : rows_done;
  int line = top_first ? targa_screen_height - 1 - row : row;
  return static_cast<int16_t>(line + targa_screen_y);
}

void fill_band(const CompressCoding& c, const BandRect& band, uint16_t width, bool half, bool top_first) {
  CodecDriverState& d = codec_driver;
  // y1 is inclusive: a band from 0 to 7 has 8 rows.
  const uint32_t rows = uint32_t{band.y1} - band.y0 + 1;
  for (uint32_t i = 0; i < rows; ++i) {
    targa_read_pixels(c.strips.rows[i], targa_screen_x, width, board_line(d.rows_done, half, top_first),
                      targa_board->bytes_per_pixel);
    ++d.rows_done;
  }
}

CodecStatus compress_run(CompressCoding& c, const char* target_path) {
  CodecDriverState& d = codec_driver;
  targa_set_mode_field(1);
  targa_display_on();
  targa_set_control(1);
  targa_screen_x = 0;
  targa_screen_y = 0;
  targa_screen_width = 512;
  targa_screen_height = 480;
  if (CodecStatus rc = compress_take_budget(c); rc != 0) return rc;
  if (CodecStatus rc = compress_open_target(c, target_path); rc != 0) return rc;

  const bool half = d.korv_output && d.half_height;
  const bool top_first = d.jfif_markers && !d.korv_output;  // a JFIF file
  d.top_down = top_first;
  const KorvImage image = {nullptr,
                           static_cast<uint16_t>(targa_screen_width),
                           static_cast<uint16_t>(targa_screen_height),
                           false,
                           false,
                           compress_korv_sampling(false),
                           half,
                           false,
                           static_cast<uint16_t>(d.quality)};
  // The screen's origin and the board's depth; every other field 0.
  KorvHeader header = korv_build_header(image);
  header.x_origin = static_cast<uint16_t>(targa_screen_x);
  header.y_origin = static_cast<uint16_t>(targa_screen_y);
  header.bits = static_cast<uint8_t>(targa_board->bits_per_pixel);
  // A row must stay under 65536 bytes; 32 bits and 512 columns give 4 * 512 = 2048.
  if (header.width == 0 || uint32_t{header.bits / 8u} * header.width >= 65536 || header.height == 0 ||
      !is_board_depth(targa_board->bits_per_pixel))
    return ERR_OPEN_SOURCE;
  BandRect band{};
  if (CodecStatus rc = compress_start(c, header, nullptr, false, band); rc != 0) return rc;
  // codec_compress_band moves band on to the next area to fill; x0 above x1 means that none is
  // left.
  while (band.x0 <= band.x1) {
    fill_band(c, band, header.width, half, top_first);
    if (CodecStatus rc = codec_compress_band(c.strips.rows, &band); rc != 0) return rc;
  }
  // Committed before returning, because the caller runs compress_end next; a failed commit fails
  // the whole run.
  if (!file_commit(c.target_handle)) return ERR_WRITE;
  return 0;
}

}  // namespace

ErrorCode compress_targa_screen(const char* target_path, int16_t format, int16_t qfactor) {
  // A refused format returns before the run's fields are set here, and without a call to
  // compress_end.
  if (ErrorCode r = codec_set_format(format, qfactor, 0); r != ERR_OK) return r;
  CodecDriverState& d = codec_driver;
  d.target = CODEC_TARGET_TARGA;
  d.file_kind = CODEC_TYPE_TGA;
  d.no_palette = true;
  d.rows_done = 0;
  CompressCoding run;
  const CodecStatus rc = compress_run(run, target_path);
  compress_end(run, rc);
  return rc.error();
}
