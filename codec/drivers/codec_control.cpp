#include "codec/drivers/codec_control.h"

#include <algorithm>

#include "codec/drivers/codec_driver_state.h"
#include "codec/drivers/codec_run.h"
#include "codec/jpeg/coding_tables.h"
#include "codec/jpeg/data_stream.h"
#include "codec/jpeg/decode_target.h"
#include "codec/containers/jfif_reader.h"
#include "codec/containers/jfif_writer.h"
#include "codec/containers/jtif_container.h"
#include "codec/jpeg/scan_drivers.h"
#include "codec/jpeg/strip_planner.h"
#include "core/errors.h"
#include "platform/memory/heap.h"

int16_t codec_active = CODEC_IDLE;

namespace {

constexpr BandBook& book = codec_run.core.book;

uint32_t inside(uint32_t start, uint32_t end, uint32_t limit) {
  return start >= limit ? 0 : std::min(end, limit - 1) - start + 1;
}

bool one_component(const CodecParams& p) { return p.component_set == 1 || codec_driver.components == 1; }
uint16_t coded_count(const CodecParams& p) { return one_component(p) ? 1 : 3; }

// Check, layout and plan, shared by both directions.
CodecStatus plan_run(uint16_t mode) {
  CodecParams& p = jpeg_params;
  JpegTilePlan& t = jpeg_tiles;
  if (one_component(p)) p.sampling_h = p.sampling_v = {1, 1, 1, 0};
  CodecStatus rc = codec_check_sampling(p.component_set, p.sampling_h, p.sampling_v, &t.mcu_width, &t.mcu_height);
  if (rc == 0) rc = jpeg_bits_per_pixel(p.color_model, p.channel_bits, p.channel_padding, &t.pixel_bits);
  if (rc != 0) return rc;
  const uint16_t set = p.component_set == 1 ? 0 : p.component_set;
  uint16_t limit = 0;
  rc = jpeg_lookup_layout(mode, p.color_model, p.channel_bits, p.channel_padding, set, p.sampling_h, p.sampling_v,
                          &limit);
  if (rc != 0) return rc;
  if (limit == 0) return ERR_LAYOUT;
  // Rows are laid out by the pixel format found, whatever the colour model counts.
  t.pixel_bits = static_cast<uint16_t>(jpeg_scan.bytes_per_pixel * 8);
  t.band_limit = uint32_t{limit} * t.mcu_width;
  return jpeg_plan_strips();
}

JpegScanParams scan_params() {
  const CodecParams& p = jpeg_params;
  const JpegTilePlan& t = jpeg_tiles;
  JpegScanParams s{};
  s.mcus_across = static_cast<uint16_t>(t.band_unit_width / t.mcu_width);
  s.calls_per_tile = static_cast<uint16_t>((t.tile_height / t.mcu_height) * (t.tile_width / t.band_unit_width));
  s.restart_interval = p.restart_interval;
  s.color_model = p.color_model;
  s.channel_bits = p.channel_bits;
  s.channel_padding = p.channel_padding;
  s.component_set = p.component_set;
  s.image_components = static_cast<uint16_t>(codec_driver.components);
  s.sampling_h = p.sampling_h;
  s.sampling_v = p.sampling_v;
  s.quant = p.quant_tables;
  s.dc = p.dc_tables;
  s.ac = p.ac_tables;
  return s;
}

// Every component takes its group's first table. limit 0: any number of groups.
CodecStatus merge_tables(uint16_t kind, TablePtrs& tables, uint16_t count, uint16_t limit, CodecStatus too_many) {
  std::array<uint16_t, 4> numbers{};
  uint16_t groups = count;
  const CodecStatus rc = jpeg_dedupe_tables(&groups, kind, tables, numbers);
  if (rc != 0) return rc;
  if (limit != 0 && groups > limit) return too_many;
  for (uint16_t i = 0; i < count; ++i) tables[i] = tables[numbers[i]];
  return 0;
}

CodecStatus prepare_compress_tables(JpegScanParams& s) {
  CodecParams& p = jpeg_params;
  const ComponentSet& set = component_sets[p.component_set];
  for (uint16_t c = 0; c < set.count; ++c) {
    if (p.quant_tables[c] == nullptr) p.quant_tables[c] = set.quant[c];
    if (p.dc_tables[c] == nullptr) p.dc_tables[c] = set.dc[c];
    if (p.ac_tables[c] == nullptr) p.ac_tables[c] = set.ac[c];
  }
  std::array<uint16_t, 4> numbers{};
  uint16_t groups = set.count;
  CodecStatus rc = jpeg_dedupe_tables(&groups, TABLE_QUANT, p.quant_tables, numbers);
  if (rc != 0) return rc;
  uint16_t slot = 0;
  for (uint16_t c = 0; c < set.count; ++c) {
    if (numbers[c] == c) {
      rc = codec_scale_quant_table(p.quant_tables[c], p.qfactor, jpeg_qtables[slot].data());
      if (rc != 0) return rc;
      p.quant_tables[c] = jpeg_qtables[slot++].data();
    } else {
      p.quant_tables[c] = p.quant_tables[numbers[c]];
    }
  }
  rc = merge_tables(TABLE_DC, p.dc_tables, set.count, 2, ERR_TOO_MANY_DC);
  if (rc == 0) rc = merge_tables(TABLE_AC, p.ac_tables, set.count, 2, ERR_TOO_MANY_AC);
  if (rc != 0) return rc;
  for (uint16_t c = set.count; c < 4; ++c) {
    p.sampling_h[c] = p.sampling_v[c] = p.channel_bits[c] = p.channel_padding[c] = 0;
    p.quant_tables[c] = p.dc_tables[c] = p.ac_tables[c] = nullptr;
  }
  s.quant = p.quant_tables;
  s.dc = p.dc_tables;
  s.ac = p.ac_tables;
  return 0;
}

// Only the coded components are handed to the coder.
void keep_coded_tables(JpegScanParams& s) {
  for (uint16_t c = coded_count(jpeg_params); c < 4; ++c) s.quant[c] = s.dc[c] = s.ac[c] = nullptr;
}

CodecStatus write_header() {
  switch (jpeg_params.container) {
    case CODEC_CONTAINER_KORV: return 0;
    case CODEC_CONTAINER_JFIF: return jfif_write_header(&jpeg_params);
    case CODEC_CONTAINER_JTIF: return jtif_write_header(&jpeg_params);
    default: return ERR_BAD_FORMAT;
  }
}

void first_band_book() {
  const CodecParams& p = jpeg_params;
  const JpegTilePlan& t = jpeg_tiles;
  book.unit_width = std::min<uint32_t>(t.unit_width, p.width);
  book.unit_rows = std::min<uint32_t>(t.mcu_height, p.height);
  book.band_unit_row_bytes = t.band_unit_width / 8 * t.pixel_bits;
}

bool unit_in_strip() {
  const PlanRect &u = jpeg_tiles.unit, &s = jpeg_tiles.strip;
  return u.x0 >= s.x0 && u.x0 <= s.x1 && u.y0 >= s.y0 && u.y0 <= s.y1;
}

void unit_inside_image() {
  const PlanRect& u = jpeg_tiles.unit;
  book.unit_width = inside(u.x0, u.x1, jpeg_params.width);
  book.unit_rows = inside(u.y0, u.y1, jpeg_params.height);
}

// The tile just coded: its byte count, and where the next one starts.
void close_tile(bool last) {
  JpegTilePlan& t = jpeg_tiles;
  const auto index = [&](const uint32_t* cursor, const uint32_t* base) { return uint32_t(cursor - base); };
  if (t.count_cursor != nullptr && index(t.count_cursor, t.byte_counts) < t.tiles_allocated)
    *t.count_cursor++ = jpeg_stream.segment_limit;
  jpeg_stream.segment_limit = 0;
  if (last || t.offset_cursor == nullptr || index(t.offset_cursor, t.offsets) + 1 >= t.tiles_allocated) return;
  *++t.offset_cursor = codec_sink_position();
}

// Band rows lie in far blocks: each must hold a whole band row before the end
// of its 64 KB segment.
bool rows_fit_segments(uint8_t* const* rows, uint32_t count, uint32_t width) {
  const int64_t room = 65536 - (int64_t{width} * jpeg_tiles.pixel_bits + 7) / 8;
  for (uint32_t i = 0; i < count; ++i)
    if (static_cast<int64_t>(platform::heap_block_offset(rows[i])) > room) return false;
  return true;
}

CodecStatus fail(CodecStatus rc) {
  jpeg_decoder_stop_ahead();
  codec_active = CODEC_IDLE;
  return rc;
}

CodecStatus encode_unit(uint8_t* const* rows) {
  const JpegTilePlan& t = jpeg_tiles;
  const PlanRect &u = t.unit, &band = t.strip;
  std::array<uint8_t*, JPEG_BAND_ROWS> ptrs{};
  const uint32_t n = std::min<uint32_t>(book.unit_rows, JPEG_BAND_ROWS);
  const size_t shift = size_t{u.x0 - band.x0} * t.pixel_bits / 8;
  for (uint32_t i = 0; i < n; ++i) ptrs[i] = rows[u.y0 - band.y0 + i] + shift;
  uint32_t left = book.unit_width;
  const uint32_t calls = (u.x1 - u.x0 + 1) / t.band_unit_width;
  for (uint32_t c = 0; c < calls; ++c) {
    const uint16_t w = static_cast<uint16_t>(std::min(left, t.band_unit_width));
    const CodecStatus rc = jpeg_encode_band(w, static_cast<uint16_t>(n), ptrs.data());
    if (rc != 0) return rc;
    if (left > t.band_unit_width) {
      left -= t.band_unit_width;
      for (uint32_t i = 0; i < n; ++i) ptrs[i] += book.band_unit_row_bytes;
    } else {
      left = 0;
    }
  }
  return 0;
}

CodecStatus finish_compression(BandRect* next) {
  codec_active = CODEC_IDLE;
  close_tile(true);
  CodecStatus rc = 0;
  if (jpeg_params.container == CODEC_CONTAINER_JFIF) rc = jfif_write_eoi();
  else if (jpeg_params.container == CODEC_CONTAINER_JTIF) rc = jtif_write_tile_tables(&jpeg_params);
  if (rc != 0) return rc;
  uint8_t* buffer = jpeg_stream.buffer;
  uint16_t used = static_cast<uint16_t>(jpeg_stream.buffer_length - jpeg_stream.bytes_left);
  rc = jpeg_params.write_fn(&buffer, -1, &used, 0);
  if (rc != 0) return rc;
  *next = {1, 0, 0, 0};
  return 0;
}

BandRect strip_in_image() {
  const PlanRect& s = jpeg_tiles.strip;
  const uint32_t width = inside(s.x0, s.x1, jpeg_params.width), height = inside(s.y0, s.y1, jpeg_params.height);
  return {static_cast<uint16_t>(s.x0), static_cast<uint16_t>(s.y0), static_cast<uint16_t>(s.x0 + width - 1),
          static_cast<uint16_t>(s.y0 + height - 1)};
}

// Decompression ------------------------------------------------------------

struct Clip {
  uint32_t x0, y0, x1, y1;
  bool empty() const { return x0 > x1 || y0 > y1; }
};

Clip strip_in_window() {
  const PlanRect& s = jpeg_tiles.strip;
  const CodecParams& p = jpeg_params;
  return {std::max<uint32_t>(s.x0, p.window_x0), std::max<uint32_t>(s.y0, p.window_y0),
          std::min<uint32_t>(s.x1, p.window_x1), std::min<uint32_t>(s.y1, p.window_y1)};
}

CodecStatus decode_unit(uint8_t* const* rows, const Clip& out) {
  const JpegTilePlan& t = jpeg_tiles;
  const PlanRect& u = t.unit;
  for (uint32_t bx = u.x0; bx + t.band_unit_width - 1 <= u.x1; bx += t.band_unit_width) {
    const Clip c = {std::max(bx, out.x0), std::max(u.y0, out.y0), std::min(bx + t.band_unit_width - 1, out.x1),
                    std::min(u.y1, out.y1)};
    std::array<uint8_t*, JPEG_BAND_ROWS> ptrs{};
    BandUnitRect r = {1, 0, 0, 0};
    if (!c.empty()) {
      // Screen output finds its own lines; the strip table then holds no rows.
      // The decoder's own target says which, not what an earlier run left in
      // the drivers' record.
      if (!decode_target.to_screen)
        for (uint32_t y = c.y0; y <= c.y1; ++y)
          ptrs[y - c.y0] = rows[y - out.y0] + size_t{c.x0 - out.x0} * t.pixel_bits / 8;
      r = {static_cast<uint16_t>(c.x0 - bx), static_cast<uint16_t>(c.y0 - u.y0), static_cast<uint16_t>(c.x1 - bx),
           static_cast<uint16_t>(c.y1 - u.y0)};
    }
    // Where the band unit lies in the image, for output that places it itself.
    jpeg_scan.block_x = static_cast<uint16_t>(bx);
    jpeg_scan.block_y = static_cast<uint16_t>(u.y0);
    const CodecStatus rc = jpeg_decode_band(r, ptrs.data());
    if (rc != 0) return rc;
  }
  return 0;
}

CodecStatus seek_input(uint32_t offset) {
  uint16_t length = 0, operation = SOURCE_COPY;
  uint8_t none = 0;
  return jpeg_source_read(&none, static_cast<int32_t>(offset), &length, &operation);
}

// The walk has entered the next tile of a JTIF file.
CodecStatus next_tile() {
  JpegTilePlan& t = jpeg_tiles;
  if (t.count_cursor == nullptr || t.tiles_to_come == 0) return ERR_BAD_FORMAT;
  const uint32_t k = static_cast<uint32_t>(t.count_cursor - t.byte_counts);
  if (k >= t.tiles_allocated) return ERR_BAD_FORMAT;
  if (t.contiguous_run == 0) {
    jpeg_contiguous_tile_length();
    jpeg_stream.read_ahead_hint = t.contiguous_run;
    const CodecStatus rc = seek_input(t.offsets[k]);
    if (rc != 0) return rc;
  } else {
    t.contiguous_run -= std::min(t.contiguous_run, t.byte_counts[k]);
  }
  jpeg_stream.segment_limit = t.byte_counts[k];
  jpeg_stream.contiguous_run = t.contiguous_run;
  ++t.count_cursor;
  ++t.offset_cursor;
  --t.tiles_to_come;
  return jpeg_decoder_start_scan();
}

CodecStatus start_tile_walk() {
  CodecParams& p = jpeg_params;
  JpegTilePlan& t = jpeg_tiles;
  if (t.byte_counts == nullptr || t.offsets == nullptr) {
    jpeg_stream.segment_limit = STREAM_NO_SEGMENT_LIMIT;
    jpeg_stream.contiguous_run = t.contiguous_run = STREAM_DEFAULT_HINT;
    return 0;
  }
  const uint32_t across = (p.width + p.tile_width - 1) / p.tile_width;
  const uint32_t down = (p.height + p.tile_height - 1) / p.tile_height;
  t.tiles_to_come = across * down;
  if (t.tiles_to_come == 0 || t.tiles_to_come > t.tiles_allocated) return ERR_BAD_FORMAT;
  jpeg_contiguous_tile_length();
  jpeg_stream.read_ahead_hint = t.contiguous_run;
  const CodecStatus rc = seek_input(t.offsets[0]);
  if (rc != 0) return rc;
  jpeg_stream.segment_limit = t.byte_counts[0];
  jpeg_stream.contiguous_run = t.contiguous_run;
  ++t.count_cursor;
  ++t.offset_cursor;
  --t.tiles_to_come;
  return 0;
}

// What a header gave that the drivers keep, failed reads included.
void keep_jfif_findings() {
  CodecDriverState& d = codec_driver;
  if (jfif_reader.frame_components != 0) d.components = static_cast<int16_t>(jfif_reader.frame_components);
  if (jfif_reader.frame_read) d.mcu8 = jfif_reader.frame_mcu8;
}

void keep_jtif_findings() {
  CodecDriverState& d = codec_driver;
  if (jtif_found.orientation_seen) d.file_top_down = jtif_found.file_top_down;
  if (jtif_found.samples != 0) d.components = static_cast<int16_t>(jtif_found.samples);
}

CodecStatus read_header() {
  CodecStatus rc = 0;
  switch (jpeg_params.container) {
    case CODEC_CONTAINER_KORV: return 0;
    case CODEC_CONTAINER_JFIF:
      rc = jfif_read_markers(&jpeg_params);
      keep_jfif_findings();
      return rc;
    case CODEC_CONTAINER_JTIF:
      rc = jtif_read_header(&jpeg_params);
      keep_jtif_findings();
      return rc;
    default: return ERR_BAD_FORMAT;
  }
}

CodecStatus prepare_decompress_tables(JpegScanParams& s) {
  CodecParams& p = jpeg_params;
  const uint16_t count = component_sets[p.component_set].count;
  for (uint16_t c = 0; c < count; ++c) {
    if (p.quant_tables[c] == nullptr) return ERR_QUANT_TABLE;
    if (p.dc_tables[c] == nullptr) return ERR_DC_TABLE;
    if (p.ac_tables[c] == nullptr) return ERR_AC_TABLE;
  }
  CodecStatus rc = merge_tables(TABLE_QUANT, p.quant_tables, count, 0, 0);
  if (rc == 0) rc = merge_tables(TABLE_DC, p.dc_tables, count, 2, ERR_TOO_MANY_DC);
  if (rc == 0) rc = merge_tables(TABLE_AC, p.ac_tables, count, 2, ERR_TOO_MANY_AC);
  if (rc != 0) return rc;
  s.quant = s.dc = s.ac = TablePtrs{};
  for (uint16_t c = 0; c < count; ++c) {
    s.quant[c] = p.quant_tables[c];
    s.dc[c] = p.dc_tables[c];
    s.ac[c] = p.ac_tables[c];
  }
  return 0;
}

CodecStatus check_window() {
  CodecParams& p = jpeg_params;
  if (p.window_x0 >= p.width || p.window_y0 >= p.height) return ERR_BAD_WINDOW;
  if ((uint32_t{p.window_x0} * jpeg_tiles.pixel_bits) % 8 != 0) return ERR_BAD_WINDOW;
  p.window_x1 = std::min<uint16_t>(p.window_x1, static_cast<uint16_t>(p.width - 1));
  p.window_y1 = std::min<uint16_t>(p.window_y1, static_cast<uint16_t>(p.height - 1));
  if (p.window_x1 < p.window_x0 || p.window_y1 < p.window_y0) return ERR_BAD_WINDOW;
  return 0;
}

BandRect relative(const Clip& c) {
  const CodecParams& p = jpeg_params;
  return {static_cast<uint16_t>(c.x0 - p.window_x0), static_cast<uint16_t>(c.y0 - p.window_y0),
          static_cast<uint16_t>(c.x1 - p.window_x0), static_cast<uint16_t>(c.y1 - p.window_y0)};
}

}  // namespace

uint32_t codec_sink_position() {
  const JpegStream& s = jpeg_stream;
  return s.stream_position + (s.buffer != nullptr ? static_cast<uint32_t>(s.cursor - s.buffer) : 0);
}

CodecStatus codec_compress_start(CodecParams* params) {
  if (codec_active != CODEC_IDLE) return ERR_ALREADY_STARTED;
  codec_core_begin();
  jpeg_params = *params;
  CodecParams& p = jpeg_params;
  p.top_down = codec_driver.top_down;
  if (p.write_fn == nullptr) return ERR_NO_CALLBACK;
  if (p.component_set >= component_sets.size()) return ERR_COMPONENTS;
  CodecStatus rc = plan_run(CODEC_MODE_COMPRESS);
  if (rc != 0) return rc;
  first_band_book();
  JpegScanParams s = scan_params();
  rc = prepare_compress_tables(s);
  if (rc != 0) return rc;
  keep_coded_tables(s);
  params->strip_width = p.strip_width;
  params->strip_height = p.strip_height;
  rc = jpeg_encoder_start(&s);
  if (rc != 0) return rc;
  jpeg_stream_start();
  const uint32_t tiles =
      ((p.width + p.tile_width - 1) / p.tile_width) * ((p.height + p.tile_height - 1) / p.tile_height);
  if (tiles > 0xFFFF || jpeg_alloc_tile_arrays(tiles) != 0) return ERR_NO_MEMORY;
  p.tile_count = static_cast<uint16_t>(tiles);
  p.tile_byte_counts = jpeg_tiles.byte_counts;
  p.tile_offsets = jpeg_tiles.offsets;
  rc = write_header();
  if (rc == 0) rc = jpeg_encoder_start_scan();
  if (rc != 0) return rc;
  jpeg_stream.segment_limit = 0;
  jpeg_tiles.offsets[0] = codec_sink_position();
  codec_active = CODEC_COMPRESSING;
  return 0;
}

CodecStatus codec_compress_band(uint8_t* const* rows, BandRect* next) {
  if (codec_active != CODEC_COMPRESSING) return ERR_NOT_STARTED;
  const BandRect band = strip_in_image();
  if (!rows_fit_segments(rows, band.y1 - band.y0 + 1u, band.x1 - band.x0 + 1u)) return fail(ERR_BAND_ROW);
  for (;;) {
    CodecStatus rc = encode_unit(rows);
    if (rc != 0) return fail(rc);
    const int16_t step = jpeg_next_strip();
    if (step == 2) return finish_compression(next);
    if (step == 1) {
      close_tile(false);
      rc = jpeg_encoder_start_scan();
      if (rc != 0) return fail(rc);
    }
    unit_inside_image();
    if (!unit_in_strip()) break;
  }
  jpeg_current_strip_bounds();
  *next = strip_in_image();
  return 0;
}

CodecStatus codec_decompress_start(CodecParams* params) {
  if (codec_active != CODEC_IDLE) return ERR_ALREADY_STARTED;
  codec_core_begin();
  jpeg_params = *params;
  CodecParams& p = jpeg_params;
  if (p.container != CODEC_CONTAINER_KORV) {
    for (size_t i = 0; i < 4; ++i) p.quant_tables[i] = jpeg_qtables[i].data();
    for (size_t i = 0; i < 2; ++i) {
      p.dc_tables[i] = jpeg_dc_tables[i].data();
      p.ac_tables[i] = jpeg_ac_tables[i].data();
    }
  }
  if (p.read_fn == nullptr) return ERR_NO_CALLBACK;
  jpeg_stream_start();
  jpeg_stream.read_ahead_hint = STREAM_DEFAULT_HINT;
  CodecStatus rc = read_header();
  if (rc != 0) return rc;
  if (p.component_set >= component_sets.size()) return ERR_COMPONENTS;
  rc = plan_run(CODEC_MODE_DECOMPRESS);
  if (rc == 0) rc = start_tile_walk();
  if (rc != 0) return rc;
  JpegScanParams s = scan_params();
  rc = prepare_decompress_tables(s);
  if (rc != 0) return rc;
  keep_coded_tables(s);
  rc = jpeg_decoder_start(&s);
  if (rc == 0) rc = jpeg_decoder_start_scan();
  if (rc == 0) rc = check_window();
  if (rc != 0) return rc;
  *params = p;
  codec_active = CODEC_DECOMPRESSING;
  return 0;
}

CodecStatus codec_decompress_band(uint8_t* const* rows, BandRect* done) {
  if (codec_active != CODEC_DECOMPRESSING) {
    *done = {1, 0, 0, 0};
    return 0;
  }
  for (;;) {
    const Clip out = strip_in_window();
    if (!out.empty() && !decode_target.to_screen && !rows_fit_segments(rows, out.y1 - out.y0 + 1, out.x1 - out.x0 + 1))
      return ERR_BAND_ROW;
    int16_t step = 0;
    do {
      CodecStatus rc = decode_unit(rows, out);
      if (rc != 0) return fail(rc);
      step = jpeg_next_strip();
      if (step == 1) {
        rc = next_tile();
        if (rc != 0) return fail(rc);
      }
    } while (step != 2 && unit_in_strip());
    if (step == 2) {
      jpeg_decoder_stop_ahead();
      codec_active = CODEC_IDLE;
      *done = out.empty() ? BandRect{1, 0, 0, 0} : relative(out);
      return 0;
    }
    jpeg_current_strip_bounds();
    if (!out.empty()) {
      *done = relative(out);
      return 0;
    }
  }
}

CodecStatus codec_abort() {
  jpeg_decoder_stop_ahead();
  if (codec_active == CODEC_IDLE) return ERR_NOT_ACTIVE;
  codec_active = CODEC_IDLE;
  return 0;
}

void codec_finish() {
  jpeg_decoder_stop_ahead();
  jpeg_free_tile_arrays();
  coding_tables_release();
}
