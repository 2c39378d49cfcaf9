#include "codec/drivers/targa_screen_compress.h"

#include <algorithm>

#include "codec/containers/compressed_identify.h"
#include "codec/containers/korv_format.h"
#include "codec/containers/output_format.h"
#include "codec/drivers/codec_control.h"
#include "codec/drivers/codec_driver_state.h"
#include "codec/drivers/compress_driver.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "display/targa_driver.h"
#include "display/targa_pixels.h"
#include "display/targa_registers.h"

namespace {

// Everything one run holds; end_run releases what is set, whatever the outcome.
struct ScreenRun {
  bool budget_taken = false;
  int target_handle = 0;
  uint8_t** strips = nullptr;
  uint16_t strip_rows = 0;
  uint16_t blocks = 0;
  uint16_t rows_per_block = 0;
};

bool is_board_depth(int bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32; }

// The board line of stored row k. Lines count from the bottom; a JFIF scan
// goes top line first, so it reads the board from the top down.
int16_t board_line(int rows_done, bool half, bool top_first) {
  int row = half ? 2 * rows_done : rows_done;
  int line = top_first ? targa_screen_height - 1 - row : row;
  return static_cast<int16_t>(line + targa_screen_y);
}

void fill_band(const ScreenRun& r, const BandRect& band, uint16_t width, bool half, bool top_first) {
  CodecDriverState& d = codec_driver;
  const uint32_t rows = uint32_t{band.y1} - band.y0 + 1;
  for (uint32_t i = 0; i < rows; ++i) {
    targa_read_pixels(r.strips[i], targa_screen_x, width, board_line(d.rows_done, half, top_first),
                      targa_board->bytes_per_pixel);
    ++d.rows_done;
  }
}

CodecStatus compress_run(ScreenRun& r, const char* target_path) {
  CodecDriverState& d = codec_driver;
  targa_set_mode_field(1);
  targa_display_on();
  targa_set_control(1);
  targa_screen_x = 0;
  targa_screen_y = 0;
  targa_screen_width = 512;
  targa_screen_height = 480;
  uint32_t budget = 0;
  if (codec_memory_budget(&budget) != 0) return ERR_NO_MEMORY;
  if (codec_alloc_io_buffer(codec_io_buffer_size(budget, true)) != 0) return ERR_NO_MEMORY;
  r.budget_taken = true;
  const int target = file_open_output(target_path, FILE_CREATE_WRITE, FILE_PERM_WRITE);
  if (target <= 0) return ERR_CREATE_OUTPUT;
  r.target_handle = target;
  d.out_handle = static_cast<int16_t>(target);

  const bool half = d.korv_output && d.half_height;
  const bool top_first = d.jfif_markers && !d.korv_output;  // a JFIF file
  d.top_down = top_first;
  CodecParams params;
  codec_default_params(&params);
  compress_first_sampling(params, false);
  const KorvImage image = {nullptr,
                           static_cast<uint16_t>(targa_screen_width),
                           static_cast<uint16_t>(targa_screen_height),
                           false,
                           false,
                           d.sample_1x1   ? KORV_SAMPLING_1X1
                           : d.sample_2x2 ? KORV_SAMPLING_2X2
                                          : KORV_SAMPLING_2X1,
                           half,
                           false,
                           static_cast<uint16_t>(d.quality)};
  // The screen's origin and the board's depth; every other field 0.
  KorvHeader header = korv_build_header(image);
  header.x_origin = static_cast<uint16_t>(targa_screen_x);
  header.y_origin = static_cast<uint16_t>(targa_screen_y);
  header.bits = static_cast<uint8_t>(targa_board->bits_per_pixel);
  if (header.width == 0 || uint32_t{header.bits / 8u} * header.width >= 65536 || header.height == 0 ||
      !is_board_depth(targa_board->bits_per_pixel))
    return ERR_OPEN_SOURCE;
  if (d.korv_output) {
    if (CodecStatus rc = korv_write_header(r.target_handle, header, nullptr); rc != 0) return rc;
    params.container = CODEC_CONTAINER_KORV;
    params.component_set = 0;
  } else if (!d.jfif_markers) {
    params.container = CODEC_CONTAINER_JTIF;
  }
  params.width = header.width;
  params.height = header.height;
  params.qfactor = static_cast<uint16_t>(d.quality);
  params.write_fn = codec_write_callback;
  params.marker_fn = nullptr;
  params.restart_interval = 0;
  params.memory = budget - d.io_capacity;
  if (!compress_pixel_format(params, header.bits) || codec_compress_start(&params) != 0) return ERR_NO_MEMORY;
  uint32_t allowance = params.memory;
  r.strip_rows = params.strip_height;
  if (codec_alloc_strips(&r.strips, &params, &allowance, header.bits, &r.blocks, &r.rows_per_block) != 0)
    return ERR_NO_MEMORY;
  d.strip_rows = r.strips;
  if (params.strip_width < params.width) return ERR_NO_MEMORY;

  BandRect band = {0, 0, static_cast<uint16_t>(params.strip_width - 1),
                   static_cast<uint16_t>(std::min(params.strip_height, params.height) - 1)};
  while (band.x0 <= band.x1) {
    fill_band(r, band, header.width, half, top_first);
    if (CodecStatus rc = codec_compress_band(r.strips, &band); rc != 0) return rc;
  }
  if (!file_commit(r.target_handle)) return ERR_WRITE;
  return 0;
}

void end_run(ScreenRun& r, CodecStatus rc) {
  // Nothing to learn from the abort: a run that failed before the codec started,
  // or in a band call, has no codec run left to end.
  if (rc != 0) static_cast<void>(codec_abort());
  codec_free_strips(r.strips, r.strip_rows, r.blocks, r.rows_per_block);
  codec_driver.strip_rows = nullptr;
  codec_free_io_buffer();
  if (r.budget_taken) codec_finish();
  if (r.target_handle > 0) file_close(r.target_handle);
}

}  // namespace

ErrorCode compress_targa_screen(const char* target_path, int16_t format, int16_t qfactor) {
  if (ErrorCode r = codec_set_format(format, qfactor, 0); r != ERR_OK) return r;
  CodecDriverState& d = codec_driver;
  d.target = CODEC_TARGET_TARGA;
  d.file_kind = CODEC_TYPE_TGA;
  d.no_palette = true;
  d.rows_done = 0;
  ScreenRun run;
  const CodecStatus rc = compress_run(run, target_path);
  end_run(run, rc);
  return rc.error();
}
