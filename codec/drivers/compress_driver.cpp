#include "codec/drivers/compress_driver.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "codec/drivers/codec_control.h"
#include "codec/drivers/codec_driver_state.h"
#include "codec/jpeg/codec_params.h"
#include "codec/containers/compressed_identify.h"
#include "codec/containers/korv_format.h"
#include "codec/containers/output_format.h"
#include "core/errors.h"
#include "core/file_headers.h"
#include "core/file_io.h"
#include "formats/compress_source.h"
#include "formats/tga/tga.h"
#include "formats/tga/tga_rle.h"

namespace {

constexpr uint32_t kStagingBytes = 45056;
constexpr uint32_t kStagingUse = 20000;  // two passes of this stay within the staging buffer
constexpr uint32_t kFilePiece = 32768;

enum class Feed { shared, tga_raw, tga_raw_reversed, tga_run_length };

// Everything one run holds; end_run releases what is set, whatever the outcome.
struct DriverRun {
  Feed feed = Feed::shared;
  bool release_source = false;  // a shared source filled for this run
  bool grey_to_bgr = false;     // grey levels fed as B = G = R pixels
  int source_handle = 0;
  bool run_length_open = false;
  uint8_t* staging = nullptr;
  CompressCoding coding;
  uint16_t width = 0;
  uint16_t source_height = 0;  // rows of the source, before any halving
  uint32_t row_bytes = 0;      // one fed row
  uint16_t staging_rows = 0;
  int32_t data_start = 0;  // first pixel byte of a TGA file
  uint32_t rows_fed = 0;   // source rows taken so far (reversed reads)
};

bool is_jfif_container(int16_t format) {
  return format == COMPRESS_FORMAT_JFIF || format == COMPRESS_FORMAT_KORV1JFIF || format == COMPRESS_FORMAT_KORV2JFIF;
}

bool read_bytes(int handle, uint8_t* destination, uint32_t count) {
  while (count > 0) {
    const uint16_t piece = static_cast<uint16_t>(std::min(count, kFilePiece));
    if (file_read(handle, destination, piece) != piece) return false;
    destination += piece;
    count -= piece;
  }
  return true;
}

// Widens count rows of width grey levels, packed one after another, into
// B = G = R rows of 3 x width bytes in the same buffer, last byte first.
void widen_grey_rows(uint8_t* rows, uint32_t pixels) {
  for (uint32_t k = pixels; k-- > 0;) {
    const uint8_t v = rows[k];
    rows[3 * k] = rows[3 * k + 1] = rows[3 * k + 2] = v;
  }
}

void reverse_rows(uint8_t* rows, uint32_t count, uint32_t row_bytes) {
  for (uint32_t a = 0, b = count - 1; a < b; ++a, --b)
    std::swap_ranges(rows + a * row_bytes, rows + (a + 1) * row_bytes, rows + b * row_bytes);
}

// count source rows, packed at row_bytes, into destination: 0 or ERR_READ.
CodecStatus read_rows(DriverRun& r, uint8_t* destination, uint32_t count) {
  if (count == 0) return 0;
  switch (r.feed) {
    case Feed::shared: {
      if (static_cast<uint32_t>(compress_source_read_rows(destination, static_cast<int>(count))) < count)
        return ERR_READ;
      if (r.grey_to_bgr) widen_grey_rows(destination, count * r.width);
      return 0;
    }
    case Feed::tga_run_length:
      if (tga_rle_read_pixels(destination, count * r.width) < count * r.width) return ERR_READ;
      return 0;
    case Feed::tga_raw:
      if (!read_bytes(r.source_handle, destination, count * r.row_bytes)) return ERR_READ;
      return 0;
    case Feed::tga_raw_reversed: {
      // The file holds the bottom line first; the top rows still to come end where the last read began.
      if (r.rows_fed + count > r.source_height) return ERR_READ;
      const uint32_t first_file_row = r.source_height - r.rows_fed - count;
      const int64_t at = r.data_start + int64_t{first_file_row} * r.row_bytes;
      if (at > INT32_MAX || file_seek(r.source_handle, static_cast<int32_t>(at), FILE_SEEK_START) != at)
        return ERR_READ;
      if (!read_bytes(r.source_handle, destination, count * r.row_bytes)) return ERR_READ;
      reverse_rows(destination, count, r.row_bytes);
      r.rows_fed += count;
      return 0;
    }
  }
  return ERR_READ;
}

// Half height in block mode: n stored rows from 2n source rows, the first of each pair kept.
CodecStatus fill_half_block(DriverRun& r, uint8_t* block, uint32_t n) {
  const uint32_t direct = n & ~1u;
  if (CodecStatus rc = read_rows(r, block, direct); rc != 0) return rc;
  korv_drop_odd_lines_in_place(block, r.row_bytes, static_cast<uint16_t>(direct));
  uint32_t stored = direct / 2;
  while (r.staging_rows + stored < n) {
    if (CodecStatus rc = read_rows(r, r.staging, 2u * r.staging_rows); rc != 0) return rc;
    korv_copy_even_lines(r.staging, block + stored * r.row_bytes, r.row_bytes,
                         static_cast<uint16_t>(2 * r.staging_rows));
    stored += r.staging_rows;
  }
  const uint32_t missing = n - stored;
  if (CodecStatus rc = read_rows(r, r.staging, 2 * missing); rc != 0) return rc;
  korv_copy_even_lines(r.staging, block + stored * r.row_bytes, r.row_bytes, static_cast<uint16_t>(2 * missing));
  return 0;
}

// n rows of the band starting at rows[0]; in block mode they lie in one block.
CodecStatus fill_group(DriverRun& r, uint8_t* const* rows, uint32_t n) {
  const bool half = codec_driver.half_height && codec_driver.korv_output;
  const bool one_row = codec_driver.row_alloc;
  if (!one_row) return half ? fill_half_block(r, rows[0], n) : read_rows(r, rows[0], n);
  for (uint32_t i = 0; i < n; ++i) {
    // At half height the row is read twice into the same buffer: the second of each pair stays.
    for (int pass = half ? 2 : 1; pass > 0; --pass)
      if (CodecStatus rc = read_rows(r, rows[i], 1); rc != 0) return rc;
  }
  return 0;
}

// The pixel layout the encoder reads, by bits per pixel (8 grey, 16 as
// 5-5-5, 24 and 32 as B, G, R): false for another depth.
bool compress_pixel_format(CodecParams& p, uint16_t bits) {
  switch (bits) {
    case 8: p.color_model = 1, p.channel_bits = {8, 0, 0, 0}, p.channel_padding = {0, 0, 0, 0}; return true;
    case 16: p.color_model = 0, p.channel_bits = {5, 5, 5, 0}, p.channel_padding = {0, 0, 1, 0}; return true;
    case 24: p.color_model = 0, p.channel_bits = {8, 8, 8, 0}, p.channel_padding = {0, 0, 0, 0}; return true;
    case 32: p.color_model = 0, p.channel_bits = {8, 8, 8, 0}, p.channel_padding = {0, 0, 8, 0}; return true;
    default: return false;
  }
}

// The first component's sampling from the quality flags and the format
// (1x1 for a grey source).
void compress_first_sampling(CodecParams& p, bool grey) {
  const CodecDriverState& d = codec_driver;
  if (d.sample_1x1 || grey) {
    p.sampling_h[0] = 1;
  } else if (d.sample_2x2 || d.format == COMPRESS_FORMAT_KORV1JFIF || d.format == COMPRESS_FORMAT_KORV1JTIF) {
    p.sampling_h[0] = 2, p.sampling_v[0] = 2;
  } else if (d.format == COMPRESS_FORMAT_JFIF || d.format == COMPRESS_FORMAT_JTIF) {
    p.sampling_h[0] = 1;
  }
}

// Reads a TGA source's header and moves to its pixels: 0 or ERR_READ.
CodecStatus open_tga_pixels(DriverRun& r, TgaHeader& tga) {
  if (!read_bytes(r.source_handle, reinterpret_cast<uint8_t*>(&tga), sizeof tga)) return ERR_READ;
  // Colour-map entries take whole bytes: 15-bit entries are 2 bytes each.
  const uint32_t map_bytes = tga.map_type == 1 ? uint32_t{tga.map_length} * ((tga.map_entry_bits + 7u) / 8) : 0;
  r.data_start = static_cast<int32_t>(sizeof tga + tga.id_length + map_bytes);
  if (file_seek(r.source_handle, r.data_start, FILE_SEEK_START) != r.data_start) return ERR_READ;
  const bool top_down = (tga.descriptor & 0x30) >= 0x20;
  codec_driver.top_down = top_down;
  if (tga.image_type > 8) {
    r.feed = Feed::tga_run_length;
  } else if (!top_down && is_jfif_container(codec_driver.format)) {
    r.feed = Feed::tga_raw_reversed;  // JFIF scans go top line first
    codec_driver.top_down = true;
  } else {
    r.feed = Feed::tga_raw;
  }
  return 0;
}

// Set-up to the first band, then the band loop: 0 or the run's failure.
CodecStatus compress_run(DriverRun& r, const char* source_path, const char* target_path, const uint8_t* palette,
                         uint32_t size, bool grey) {
  CodecDriverState& d = codec_driver;
  const bool tga_file = d.file_kind == CODEC_TYPE_TGA && source_path != nullptr;
  const bool jtif = !d.jfif_markers && !d.korv_output;
  const bool half = d.korv_output && d.half_height;
  r.release_source = !tga_file;
  r.grey_to_bgr = grey && jtif;
  if (grey && !jtif) d.components = 1;
  if (d.bits <= 8 && !d.half_height && !grey && d.quality + 8 < 255) d.quality = static_cast<int16_t>(d.quality + 8);
  if (half) {
    r.staging = static_cast<uint8_t*>(codec_alloc_aligned(kStagingBytes));
    if (r.staging == nullptr) return ERR_NO_MEMORY;
  }
  if (CodecStatus rc = compress_take_budget(r.coding); rc != 0) return rc;
  if (tga_file) {
    const int handle = file_open(source_path, FILE_READ_ONLY, FILE_PERM_READ);
    if (handle <= 0) return ERR_OPEN_SOURCE;
    r.source_handle = handle;
    d.src_handle = static_cast<int16_t>(r.source_handle);
  }
  if (CodecStatus rc = compress_open_target(r.coding, target_path); rc != 0) return rc;

  TgaHeader tga{};
  if (tga_file) {
    if (CodecStatus rc = open_tga_pixels(r, tga); rc != 0) return rc;
  }
  const KorvImage image = {tga_file ? &tga : nullptr,
                           static_cast<uint16_t>(size & 0xFFFF),
                           static_cast<uint16_t>(size >> 16),
                           grey && !jtif,
                           d.top_down,
                           compress_korv_sampling(grey),
                           half,
                           !d.no_palette,
                           static_cast<uint16_t>(d.quality)};
  KorvHeader header = korv_build_header(image);
  if (r.grey_to_bgr) header.bits = 24;
  // Checked after halving: a one-row image at half height has nothing to store.
  if (header.width == 0 || uint32_t{header.bits / 8u} * header.width >= 65536 || header.height == 0 ||
      header.bits < 8 || header.bits > 32)
    return ERR_OPEN_SOURCE;
  r.width = header.width;
  r.source_height = tga_file ? uint16_t{tga.height} : static_cast<uint16_t>(size >> 16);
  r.row_bytes = uint32_t{header.bits / 8u} * header.width;
  BandRect band{};
  if (CodecStatus rc = compress_start(r.coding, header, palette, grey, band); rc != 0) return rc;
  r.staging_rows = static_cast<uint16_t>((kStagingUse / r.row_bytes) & ~1u);
  if (r.feed == Feed::tga_run_length) {
    if (!tga_rle_read_begin(r.source_handle, header.bits / 8)) return ERR_NO_MEMORY;
    r.run_length_open = true;
  }

  const CompressStrips& strips = r.coding.strips;
  while (band.x0 <= band.x1) {
    const uint32_t rows = uint32_t{band.y1} - band.y0 + 1;
    for (uint32_t first = 0; first < rows; first += strips.rows_per_block) {
      if (CodecStatus rc = fill_group(r, strips.rows + first, std::min<uint32_t>(strips.rows_per_block, rows - first));
          rc != 0)
        return rc;
    }
    if (abort_check()) return ERR_ABORTED;
    if (CodecStatus rc = codec_compress_band(strips.rows, &band); rc != 0) return rc;
    if (abort_check()) return ERR_ABORTED;
  }
  if (!file_commit(r.coding.target_handle)) return ERR_WRITE;
  return 0;
}

void end_run(DriverRun& r, CodecStatus rc) {
  if (r.run_length_open) tga_rle_read_end();
  if (r.release_source) compress_source_close();
  codec_free_block(r.staging);
  compress_end(r.coding, rc);
  if (r.source_handle > 0) file_close(r.source_handle);
}

}  // namespace

CodecStatus compress_take_budget(CompressCoding& c) {
  if (codec_memory_budget(&c.budget) != 0) return ERR_NO_MEMORY;
  if (codec_alloc_io_buffer(codec_io_buffer_size(c.budget, true)) != 0) return ERR_NO_MEMORY;
  c.budget_taken = true;
  return 0;
}

CodecStatus compress_open_target(CompressCoding& c, const char* target_path) {
  const int target = file_open_output(target_path, FILE_CREATE_WRITE, FILE_PERM_WRITE);
  if (target <= 0) return ERR_CREATE_OUTPUT;
  c.target_handle = target;
  codec_driver.out_handle = static_cast<int16_t>(target);
  return 0;
}

CodecStatus compress_start(CompressCoding& c, const KorvHeader& header, const uint8_t* palette, bool grey,
                           BandRect& band) {
  const CodecDriverState& d = codec_driver;
  CodecParams params;
  codec_default_params(&params);
  compress_first_sampling(params, grey);
  if (d.korv_output) {
    if (CodecStatus rc = korv_write_header(c.target_handle, header, palette); rc != 0) return rc;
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
  params.memory = c.budget - d.io_capacity;
  // The encoder's own codes stop here: the run reports that it could not start.
  if (!compress_pixel_format(params, header.bits) || codec_compress_start(&params) != 0) return ERR_NO_MEMORY;
  uint32_t allowance = params.memory;
  CompressStrips& s = c.strips;
  s.row_count = params.strip_height;
  if (codec_alloc_strips(&s.rows, &params, &allowance, header.bits, &s.blocks, &s.rows_per_block) != 0)
    return ERR_NO_MEMORY;
  codec_driver.strip_rows = s.rows;
  // The drivers feed whole rows: a strip narrower than the image means too little memory.
  if (params.strip_width < params.width) return ERR_NO_MEMORY;
  band = {0, 0, static_cast<uint16_t>(params.width - 1),
          static_cast<uint16_t>(std::min(params.strip_height, params.height) - 1)};
  return 0;
}

KorvSampling compress_korv_sampling(bool grey) {
  const CodecDriverState& d = codec_driver;
  if (d.sample_1x1 || grey) return KORV_SAMPLING_1X1;
  return d.sample_2x2 ? KORV_SAMPLING_2X2 : KORV_SAMPLING_2X1;
}

void compress_end(CompressCoding& c, CodecStatus rc) {
  // Nothing to learn from the abort: a run that failed before the codec started,
  // or in a band call, has no codec run left to end.
  if (rc != 0) static_cast<void>(codec_abort());
  const CompressStrips& s = c.strips;
  codec_free_strips(s.rows, s.row_count, s.blocks, s.rows_per_block);
  codec_driver.strip_rows = nullptr;
  codec_free_io_buffer();
  if (c.budget_taken) codec_finish();
  if (c.target_handle > 0) file_close(c.target_handle);
}

ErrorCode codec_compress_file(const char* source_path, const char* target_path, const uint8_t* palette, uint32_t size,
                              uint8_t grey, int16_t owner) {
  DriverRun run;
  const CodecStatus rc = compress_run(run, source_path, target_path, palette, size, grey != 0);
  if (owner != 0) run.release_source = false;
  end_run(run, rc);
  return rc.error();
}

void korv_drop_odd_lines_in_place(uint8_t* band, uint32_t bytes_per_line, uint16_t line_count) {
  for (uint32_t k = 1; k < line_count / 2u; ++k)
    std::memcpy(band + k * bytes_per_line, band + 2 * k * bytes_per_line, bytes_per_line);
}

void korv_copy_even_lines(const uint8_t* source, uint8_t* destination, uint32_t bytes_per_line, uint16_t line_count) {
  for (uint32_t k = 0; k < line_count / 2u; ++k)
    std::memcpy(destination + k * bytes_per_line, source + 2 * k * bytes_per_line, bytes_per_line);
}
