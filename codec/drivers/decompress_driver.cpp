/*
 * Decodes one KORV, JFIF or JTIF file band by band and hands the rows to a single sink: display
 * memory, a BitMap, a row writer or a TGA file. codec_decompress_init identifies the file and sets
 * defaults in codec_driver, the caller then adds its own flags, and codec_decompress_file runs a
 * DecompressRun. That run reads the header, starts the decoder, allocates strips, decodes the
 * first band, chooses the sink, and then alternates delivery and decoding. Its finish step
 * releases what was taken, whatever the result. codec_driver and codec_screen are shared state, so
 * runs must not overlap.
 */
#include "codec/drivers/decompress_driver.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "codec/drivers/codec_control.h"
#include "codec/drivers/codec_driver_state.h"
#include "codec/drivers/codec_run.h"
#include "codec/drivers/decode_target_setup.h"
#include "codec/containers/compressed_identify.h"
#include "codec/containers/korv_format.h"
#include "codec/drivers/vga_output.h"
#include "codec/drivers/row_sinks.h"
#include "codec/drivers/tga_file_sink.h"
#include "codec/jpeg/scan_drivers.h"
#include "core/byte_order.h"
#include "core/decode_scale.h"
#include "core/errors.h"
#include "core/file_headers.h"
#include "core/file_io.h"
#include "core/fileinfo.h"
#include "core/storage.h"
#include "display/targa/targa_driver.h"
#include "display/vga/vga_bios.h"
#include "platform/memory/heap_buffer.h"

namespace {

// Bounds widths as well as heights, because both are later stored in codec_driver as int16_t
// values.
constexpr int32_t kMaxRows = 32767;
// APP0 bytes before a thumbnail: length word, "JFIF\0", version, units, densities, thumbnail size.
constexpr uint32_t kApp0FixedBytes = 16;

// The channel bits and padding add up to the pixel size: 5 + 5 + 5 + 1 = 16 for two bytes, 8 + 8 +
// 8 + 8 = 32 for four. One byte has a single 8-bit channel and colour model 1.
void set_pixel_layout(CodecParams& p, uint16_t bytes) {
  p.color_model = bytes == 1 ? 1 : 0;
  p.channel_bits = bytes == 1 ? Words4{8, 0, 0, 0} : bytes == 2 ? Words4{5, 5, 5, 0} : Words4{8, 8, 8, 0};
  p.channel_padding = bytes == 2 ? Words4{0, 0, 1, 0} : bytes == 4 ? Words4{0, 0, 8, 0} : Words4{0, 0, 0, 0};
}

// The palette is dropped whenever the target takes deep pixels.
void apply_palette_forcing() {
  CodecDriverState& d = codec_driver;
  if (d.decode24 || (d.target_kind == TARGET_KIND_TIFF && d.writer_bits > 8) ||
      (d.target_kind == TARGET_KIND_BMP && d.bmp_bits > 8))
    d.stored_palette_used = false;
}

// An object serves one run. Set-up fills the fields step by step, and finish relies on in_,
// started_ and sink_ to know how far it got.
class DecompressRun {
 public:
  DecompressRun(const char* source, const char* output, BitMap* bm, RowWriterOpenFn open,
                RowWriterWriteRowsFn write_rows, RowWriterCloseFn close)
      : source_(source), output_(output), bm_(bm), open_(open), write_rows_(write_rows), close_(close) {}

  ErrorCode run() { return finish(set_up_and_decode()); }

 private:
  // A 24-bit depth alone is not enough: without an open callback the rows must go elsewhere.
  bool uses_writer() const {
    return (codec_driver.bmp_bits == 24 || codec_driver.writer_bits == 24) && open_ != nullptr;
  }
  bool palette_applies() const { return codec_driver.stored_palette_used; }
  bool to_screen() const { return codec_driver.target == CODEC_TARGET_SCREEN; }

  ErrorCode set_up_and_decode();
  ErrorCode open_files();
  ErrorCode read_korv_header();
  ErrorCode probe_jfif();
  ErrorCode check_size(uint32_t width, uint32_t stored_height) const;
  ErrorCode start_decoder();
  ErrorCode place_on_screen();
  void fit_to_board() const;
  ErrorCode write_tga_header();
  std::unique_ptr<RowSink> choose_sink() const;
  ErrorCode prepare_rows();
  ErrorCode prepare_target();
  ErrorCode decode_bands(BandRect band);
  ErrorCode deliver_band(const BandRect& band);
  ErrorCode deliver_half_height(uint8_t* const* rows, uint16_t count);
  ErrorCode deliver(uint8_t* const* rows, uint16_t count) { return sink_->put_rows(rows, count); }
  ErrorCode finish(ErrorCode rc);

  const char* source_;
  const char* output_;
  BitMap* bm_;
  RowWriterOpenFn open_;
  RowWriterWriteRowsFn write_rows_;
  RowWriterCloseFn close_;

  // Stays at or below zero until the source is open; finish tests this before it ends the codec
  // and closes the file.
  int in_ = -1;
  // Set once the decoder has started, so that a failure before then does not abort a codec run
  // that never began.
  bool started_ = false;
  // Opened at the start whenever the run has an output path and no row
  // writer: a target that cannot be made fails before any decoding.
  TgaFileSink tga_;
  std::unique_ptr<RowSink> owned_sink_;
  RowSink* sink_ = nullptr;  // the one sink of the run, chosen in prepare_target
  CodecParams params_{};
  KorvHeader korv_{};
  std::array<uint8_t, KORV_PALETTE_BYTES> palette_{};
  // The scaled tables live here because params_ keeps pointers to them while the decoder runs.
  std::array<std::array<uint8_t, QUANT_TABLE_BYTES>, 3> quant_{};
  uint16_t bytes_per_pixel_ = 3;
  uint32_t row_bytes_ = 0;
  uint16_t chunk_rows_ = 0;
  uint8_t** strips_ = nullptr;
  uint16_t strip_rows_ = 0, blocks_ = 0, rows_per_block_ = 0;
  platform::HeapBuffer work_;
  // Points into work_, so work_ must not be replaced once these are filled.
  std::vector<uint8_t*> work_rows_;
};

ErrorCode DecompressRun::open_files() {
  CodecDriverState& d = codec_driver;
  in_ = file_open(source_, FILE_READ_ONLY, FILE_PERM_READ);
  if (in_ <= 0) return ERR_OPEN_SOURCE;
  d.in_handle = static_cast<int16_t>(in_);
  if (!uses_writer() && output_ != nullptr) {
    if (ErrorCode rc = tga_.open(output_); rc != ERR_OK) return rc;
    d.out_handle = static_cast<int16_t>(tga_.handle());
  }
  return ERR_OK;
}

ErrorCode DecompressRun::check_size(uint32_t width, uint32_t stored_height) const {
  // The limit applies to the delivered height: 20000 stored rows pass on their own, but line
  // doubling makes them 40000 and they are refused.
  const uint32_t height = stored_height * (codec_screen.double_lines ? 2 : 1);
  if (width == 0 || stored_height == 0 || width > kMaxRows || height > kMaxRows) return ERR_OUT_OF_RANGE;
  return ERR_OK;
}

// Takes from the KORV header what the decoder needs before it starts: size, Qfactor, sampling and
// tables. double_lines has to be set before check_size, which counts the doubled rows.
ErrorCode DecompressRun::read_korv_header() {
  CodecDriverState& d = codec_driver;
  if (CodecStatus rc = korv_read_header(in_, &korv_, &palette_); rc != 0) return rc.error();
  // The header reader leaves the file at the compressed data, and this position is recorded as the
  // stream's start.
  const int32_t scan = file_seek(in_, 0, FILE_SEEK_CURRENT);
  if (scan < 0) return ERR_READ;
  d.stream_start = static_cast<uint32_t>(scan);
  d.quality = static_cast<int16_t>(korv_.qfactor);
  const KorvLayout layout = korv_layout(korv_);
  d.file_top_down = layout.top_down;
  if (korv_.colormap_type == 1) {
    d.stored_palette_used = true;
    apply_palette_forcing();
  }
  if (layout.half_height) codec_screen.double_lines = true;
  if (layout.grey) d.components = 1;
  // A sampling that is neither 1x1 nor 2x2 leaves the values that codec_default_params2 put in
  // params_.
  if (layout.sampling == KORV_SAMPLING_1X1) params_.sampling_h[0] = 1;
  if (layout.sampling == KORV_SAMPLING_2X2) {
    params_.sampling_h[0] = params_.sampling_v[0] = 2;
    d.mcu16 = true;
  }
  if (ErrorCode rc = check_size(korv_.width, korv_.height); rc != ERR_OK) return rc;
  params_.qfactor = korv_.qfactor;
  params_.component_set = 0;
  params_.container = CODEC_CONTAINER_KORV;
  params_.width = korv_.width;
  params_.height = korv_.height;
  const TablePtrs *quant = nullptr, *dc = nullptr, *ac = nullptr;
  if (CodecStatus rc = codec_get_component_set_tables(0, &quant, &dc, &ac); rc != 0) return rc.error();
  // Only the quantisation tables depend on the Qfactor and are scaled into quant_; the DC and AC
  // tables are used as they come.
  for (size_t i = 0; i < 3; ++i) {
    if (CodecStatus rc = codec_scale_quant_table((*quant)[i], korv_.qfactor, quant_[i].data()); rc != 0)
      return rc.error();
    params_.quant_tables[i] = quant_[i].data();
    params_.dc_tables[i] = (*dc)[i];
    params_.ac_tables[i] = (*ac)[i];
  }
  return ERR_OK;
}

// Row order and thumbnail handling from the bytes around the first SOI.
ErrorCode DecompressRun::probe_jfif() {
  CodecDriverState& d = codec_driver;
  std::array<uint8_t, FILE_PROBE_BYTES> b{};
  const uint16_t got = file_read(in_, b.data(), static_cast<uint16_t>(b.size()));
  uint32_t j = 0;
  while (j + 3 <= got && !(b[j] == 0xFF && b[j + 1] == 0xD8 && b[j + 2] == 0xFF)) ++j;
  // Fewer than three bytes remained from j on, so the probe holds no FF D8 FF start.
  if (j + 3 > got) return ERR_BAD_FORMAT;
  // Offsets count from the start marker, and a byte past what was read gives 0, so a short file
  // needs no separate length test here.
  auto at = [&](uint32_t i) { return j + i < got ? b[j + i] : uint8_t{0}; };
  // Without a thumbnail APP0 ends 20 bytes in (2 for SOI, 2 for the marker, 16 of segment). The
  // next marker and its length take 4 more, so byte 24 begins that segment's content.
  const bool signed_korv = j + 28 <= got && std::memcmp(&b[j + 24], "KORV", 4) == 0;
  // A file without the signature is taken as top-down; one with it is top-down only if byte 51 is
  // the character 1.
  d.file_top_down = at(51) == '1' || !signed_korv;
  // The probe moved the file position, so it is set back to the start marker for the decoder.
  if (file_seek(in_, static_cast<int32_t>(j), FILE_SEEK_START) != static_cast<int32_t>(j)) return ERR_READ;
  d.stream_start = j;
  // The length is big-endian and counts its own two bytes but not the marker. With length 16 and a
  // 10 by 10 thumbnail, 16 is below 16 + 300, so the first read is cut to 20 bytes: SOI, the
  // marker and the segment, ending just before the thumbnail.
  const uint32_t length = uint32_t{at(4)} << 8 | at(5);
  const uint32_t thumb_w = at(18), thumb_h = at(19);
  // Only a thumbnail that the segment length leaves out needs the first read to stop after APP0.
  if (j + 20 <= got && at(3) == 0xE0 && thumb_w != 0 && thumb_h != 0 && length < 100 &&
      length < kApp0FixedBytes + 3 * thumb_w * thumb_h)
    d.read_size = static_cast<int16_t>(length + 4);
  params_.container = CODEC_CONTAINER_JFIF;
  return ERR_OK;
}

ErrorCode DecompressRun::start_decoder() {
  CodecDriverState& d = codec_driver;
  bytes_per_pixel_ = static_cast<uint16_t>(to_screen() ? codec_screen.bits / 8 : d.out_bytes_per_pixel);
  if (bytes_per_pixel_ < 1 || bytes_per_pixel_ > 4) return ERR_BAD_FORMAT;
  set_pixel_layout(params_, bytes_per_pixel_);
  if (CodecStatus rc = codec_decompress_start(&params_); rc != 0) return rc.error();
  started_ = true;
  // Horizontal sampling of 1, 2 or 4 selects the flag for units 8, 16 or 32 pixels wide. It is
  // read after the start call, when params_ describes the file whatever its container.
  if (params_.sampling_h[0] == 1) d.mcu8 = true;
  if (params_.sampling_h[0] == 2 && params_.sampling_v[0] == 2) d.mcu16 = true;
  if (params_.sampling_h[0] == 4 && params_.sampling_v[0] == 1) d.mcu32 = true;
  // For JFIF and JTIF this is the first size check, since their dimensions are known only once the
  // decoder has started.
  if (ErrorCode rc = check_size(params_.width, params_.height); rc != ERR_OK) return rc;
  uint32_t memory = params_.memory;
  // Kept for finish, which must give codec_free_strips the row count the table was allocated for.
  strip_rows_ = params_.strip_height;
  if (CodecStatus rc = codec_alloc_strips(&strips_, &params_, &memory, static_cast<uint16_t>(bytes_per_pixel_ * 8),
                                          &blocks_, &rows_per_block_);
      rc != 0)
    return rc.error();
  d.strip_rows = strips_;
  return ERR_OK;
}

// The screen position of the image's first column and row. The VGA adds a
// KORV file's origin to the position asked for; the board takes it in place
// of a position of -1. An origin past the positions the doors take, which
// a file's header can give, is refused.
ErrorCode DecompressRun::place_on_screen() {
  // With a file origin of 20, a requested position of 100 becomes 120 on the VGA and stays 100 on
  // the board, where -1 gives 20. The sums are made in 32 bits so that a 16-bit origin cannot wrap
  // before the range checks.
  const CodecDriverState& d = codec_driver;
  CodecScreenOut& s = codec_screen;
  const bool korv = d.korv_input;
  const int32_t file_x = korv ? korv_.x_origin : 0, file_y = korv ? korv_.y_origin : 0;
  const auto place = [&](int16_t position, int32_t file) -> int32_t {
    if (s.vga_rows) return position + file;
    return position == -1 ? file : position;
  };
  const int32_t x = place(s.pos_x, file_x), y = place(s.pos_y, file_y);
  // Reset here because fit_to_board raises it to 2 only for an image it reduces.
  s.scale = 1;
  if (!to_screen()) return ERR_OK;
  if (x < 0 || x > CODEC_SCREEN_POSITION_MAX) return ERR_BAD_X;
  if (y < 0 || y > CODEC_SCREEN_POSITION_MAX) return ERR_BAD_Y;
  s.origin_x = static_cast<int16_t>(x);
  s.origin_y = static_cast<int16_t>(y);
  if (!s.vga_rows) fit_to_board();
  return ERR_OK;
}

// An image at the board's corner that is larger than its screen is reduced
// to fit, each larger dimension to the screen's; 4x1-sampled images are not.
void DecompressRun::fit_to_board() const {
  const CodecDriverState& d = codec_driver;
  const int16_t w = targa_screen_width, h = targa_screen_height;
  // The dimensions are treated separately, so proportions can change: on a 512 by 480 screen a
  // 1024 by 400 image becomes 512 by 400.
  if (d.mcu32 || codec_screen.origin_x != 0 || codec_screen.origin_y != 0 || (d.width <= w && d.height <= h)) return;
  static_cast<void>(scale_tables_init(static_cast<uint16_t>(d.width), static_cast<uint16_t>(d.height),
                                      static_cast<uint16_t>(std::min(d.width, w)),
                                      static_cast<uint16_t>(std::min(d.height, h))));
  codec_screen.scale = 2;
}

ErrorCode DecompressRun::write_tga_header() {
  const CodecDriverState& d = codec_driver;
  const bool korv = d.korv_input;
  // Descriptor 0x20 is the TGA bit for rows stored from the top. Otherwise a KORV file passes on
  // its own descriptor, and other input gets 0.
  return tga_.write_header({.width = static_cast<uint16_t>(d.width),
                            .height = static_cast<uint16_t>(d.height),
                            .bits = static_cast<uint8_t>(d.out_bytes_per_pixel * 8),
                            .x_origin = korv ? korv_.x_origin : uint16_t{0},
                            .y_origin = korv ? korv_.y_origin : uint16_t{0},
                            .descriptor = d.file_top_down ? uint8_t{0x20}
                                          : korv          ? korv_.descriptor
                                                          : uint8_t{0}});
}

// The flags the front door set, and the palette the file brought, say where
// the rows go; the one sink is chosen here, and the rows go nowhere else.
std::unique_ptr<RowSink> DecompressRun::choose_sink() const {
  // The order of the tests matters: the screen wins over everything, and palette rows go through
  // the stage sink before a row writer or plain BitMap is considered.
  const CodecDriverState& d = codec_driver;
  if (to_screen()) return std::make_unique<DisplayMemorySink>(params_.strip_width == params_.width);
  const bool indexed = palette_applies();
  if ((d.to_bitmap || d.to_vga) && indexed) {
    std::optional<BitMapSink> bitmap;
    // The stage sink is given a BitMap to fill only when the rows stay in place; when they go to
    // the VGA screen it gets none.
    if (d.to_bitmap && d.vga_out_kind == CODEC_VGA_IN_PLACE) bitmap.emplace(*bm_, palette_.data(), true, params_.width);
    return std::make_unique<VgaStageSink>(palette_.data(), params_.width, std::move(bitmap));
  }
  if (d.to_bitmap && uses_writer())
    return std::make_unique<RowWriterSink>(output_, RowWriterSink::Calls{open_, write_rows_, close_}, row_bytes_);
  if (d.to_bitmap) return std::make_unique<BitMapSink>(*bm_, palette_.data(), false, params_.width);
  return nullptr;  // the TGA file
}

// The row layout, and the work rows that rebuild a half-height image.
ErrorCode DecompressRun::prepare_rows() {
  const CodecDriverState& d = codec_driver;
  // The sinks take whole rows, so an image that would be decoded in strips narrower than itself
  // cannot be delivered this way.
  if (params_.strip_width != params_.width) return ERR_NO_MEMORY;
  // For 24-bit BMP the row is rounded up to a multiple of four: 5 pixels are 15 bytes, and (5 + 1)
  // * 3 = 18 with its low two bits cleared gives 16.
  const uint32_t pixel_bytes = uint32_t{bytes_per_pixel_} * params_.strip_width;
  // Streamed BMP rows are stored padded; the chunks count the pixels only.
  row_bytes_ = d.bmp_bits == 24 ? ((uint32_t{params_.strip_width} + 1) * 3) & ~3u : pixel_bytes;
  // At least one row per chunk, even when a single row is larger than the chunk size.
  chunk_rows_ = static_cast<uint16_t>(std::max<uint32_t>(1, DECOMPRESS_CHUNK_BYTES / pixel_bytes));
  if (codec_screen.double_lines) {
    // Block mode builds two rows per stored row of a chunk; one-row mode holds a row and an average.
    const bool one_row = d.row_alloc;
    const uint32_t rows = one_row ? 2 : 2u * chunk_rows_;
    // Only a very wide row needs more than the buffer taken at the start.
    if (work_.size() < rows * row_bytes_) work_ = platform::HeapBuffer(rows * row_bytes_);
    if (!work_.ok()) return ERR_NO_MEMORY;
    for (uint32_t i = 0; i < rows; ++i) work_rows_.push_back(work_.data() + i * row_bytes_);
  }
  return ERR_OK;
}

ErrorCode DecompressRun::prepare_target() {
  CodecDriverState& d = codec_driver;
  // This must precede choose_sink, which reads it, and prepare_rows must as well, because the row
  // writer sink is given row_bytes_.
  d.vga_out_kind = CODEC_VGA_IN_PLACE;
  // Rows decoded straight into display memory need no output stage.
  if (!to_screen()) {
    if (d.to_vga && palette_applies()) {
      d.vga_out_kind = CODEC_VGA_TO_SCREEN;
      d.indexed_output = true;
    }
    if (ErrorCode rc = prepare_rows(); rc != ERR_OK) return rc;
  }
  owned_sink_ = choose_sink();
  // A null result from choose_sink means the TGA sink, a member of the run, so owned_sink_ stays
  // empty then.
  sink_ = owned_sink_ != nullptr ? owned_sink_.get() : &tga_;
  tga_.set_rows(row_bytes_, bytes_per_pixel_, blocks_);
  return sink_->start();
}

ErrorCode DecompressRun::deliver_half_height(uint8_t* const* rows, uint16_t count) {
  CodecDriverState& d = codec_driver;
  if (!d.row_alloc) {
    // Each chunk of n stored rows yields 2n rows. With a chunk size of 4, a group of 10 goes out
    // as 8, 8 and 4. Averages do not cross chunks: the last row of each is repeated instead.
    for (uint16_t first = 0; first < count; first += chunk_rows_) {
      const uint16_t n = std::min<uint16_t>(chunk_rows_, count - first);
      korv_interpolate_lines(work_.data(), rows + first, n, row_bytes_, bytes_per_pixel_);
      if (ErrorCode rc = deliver(work_rows_.data(), static_cast<uint16_t>(2 * n)); rc != ERR_OK) return rc;
    }
    return ERR_OK;
  }
  // One-row mode: each row is preceded by its average with the row before, across groups and bands.
  uint8_t* held = work_rows_[0];
  uint8_t* average = work_rows_[1];
  for (uint16_t i = 0; i < count; ++i) {
    if (d.row_held) {
      korv_average_lines(average, held, rows[i], row_bytes_, bytes_per_pixel_);
      if (ErrorCode rc = deliver(&average, 1); rc != ERR_OK) return rc;
    }
    // A copy is needed because the next band is decoded into the same strips, while the average
    // for its first row still needs this one.
    codec_copy_line(held, rows[i], row_bytes_);
    d.row_held = true;
    if (ErrorCode rc = deliver(&rows[i], 1); rc != ERR_OK) return rc;
  }
  return ERR_OK;
}

ErrorCode DecompressRun::deliver_band(const BandRect& band) {
  // y1 is inclusive, hence the + 1.
  const uint32_t count = uint32_t{band.y1} - band.y0 + 1;
  // On the screen the doubling is left to the decoder, whose target carries double_lines.
  const bool halves = codec_screen.double_lines && !to_screen();
  // Rows go out in groups of one block at most: 16 rows with 5 per block go as 5, 5, 5 and 1.
  for (uint32_t first = 0; first < count; first += rows_per_block_) {
    const auto n = static_cast<uint16_t>(std::min<uint32_t>(rows_per_block_, count - first));
    uint8_t* const* rows = strips_ + first;
    const ErrorCode rc = halves ? deliver_half_height(rows, n) : deliver(rows, n);
    if (rc != ERR_OK) return rc;
  }
  return ERR_OK;
}

ErrorCode DecompressRun::decode_bands(BandRect band) {
  // The band passed in is already decoded, so delivery comes first. A band whose x1 is below its
  // x0 marks the end. The abort check stands on both sides of the decoding step, so a request made
  // during it stops the run before the next delivery.
  while (band.x1 >= band.x0) {
    if (ErrorCode rc = deliver_band(band); rc != ERR_OK) return rc;
    if (abort_check() != 0) return ERR_ABORTED;
    if (CodecStatus rc = codec_decompress_band(strips_, &band); rc != 0) return rc.error();
    if (abort_check() != 0) return ERR_ABORTED;
  }
  // The image's last stored row goes out a second time.
  if (codec_screen.double_lines && !to_screen() && codec_driver.row_alloc && codec_driver.row_held) {
    uint8_t* held = work_rows_[0];
    return deliver(&held, 1);
  }
  return ERR_OK;
}

ErrorCode DecompressRun::set_up_and_decode() {
  CodecDriverState& d = codec_driver;
  // The half-height work buffer is taken before the memory probe, which then
  // counts what is left.
  if (d.korv_input && (d.korv_flags & KORV_FLAG_HALF_HEIGHT) != 0 && !to_screen()) {
    work_ = platform::HeapBuffer(KORV_HALF_HEIGHT_WORK_BYTES);
    if (!work_.ok()) return ERR_NO_MEMORY;
  }
  uint32_t budget = 0;
  if (codec_memory_budget(&budget) != 0) return ERR_NO_MEMORY;
  if (ErrorCode rc = open_files(); rc != ERR_OK) return rc;
  const uint16_t io = codec_io_buffer_size(budget, false);
  if (codec_alloc_io_buffer(io) != 0) return ERR_NO_MEMORY;
  // The defaults come first because the lines below and the header readers overwrite parts of
  // them.
  codec_default_params2(&params_);
  params_.read_fn = codec_read_callback;
  // The decoder may use only what the I/O buffer leaves of the budget.
  params_.memory = budget - io;
  // Cleared before the header is read, since a KORV palette sets it again.
  d.stored_palette_used = false;
  if (d.korv_input) {
    if (ErrorCode rc = read_korv_header(); rc != ERR_OK) return rc;
  } else if (d.jtif) {
    params_.container = CODEC_CONTAINER_JTIF;
    d.jtif = false;
    d.stream_start = 0;
  } else if (ErrorCode rc = probe_jfif(); rc != ERR_OK) {
    return rc;
  }
  if (ErrorCode rc = start_decoder(); rc != ERR_OK) return rc;
  const int32_t rows = int32_t{params_.height} * (codec_screen.double_lines ? 2 : 1);
  // Both are needed by the steps that follow: the TGA header and the fit to the board read them.
  d.width = static_cast<int16_t>(params_.width);
  d.height = static_cast<int16_t>(rows);
  if (!to_screen() && tga_.opened()) {
    if (ErrorCode rc = write_tga_header(); rc != ERR_OK) return rc;
  }
  if (ErrorCode rc = place_on_screen(); rc != ERR_OK) return rc;
  // Follows place_on_screen because the target takes in the origin and scale set there.
  jpeg_decoder_set_target(codec_decode_target());
  // Output starts at the last row and counts in rows from 0, so a height of 480 gives 479.
  d.out_row = static_cast<int16_t>(d.height - 1);
  if (d.components == 1) {
    // A grey image gets a ramp as its palette: entry 100 is the bytes 300 to 302, each of them
    // 100.
    for (int i = 0; i < 256; ++i) std::fill_n(palette_.begin() + 3 * i, 3, static_cast<uint8_t>(i));
    d.stored_palette_used = true;
    apply_palette_forcing();
    if (to_screen() && codec_screen.vga_rows) vga_load_palette(palette_.data());
  }
  BandRect band{};
  // The first band is decoded before any sink starts, so a stream that fails at once does so
  // before the output stage is set up.
  if (CodecStatus rc = codec_decompress_band(strips_, &band); rc != 0) return rc.error();
  if (ErrorCode rc = prepare_target(); rc != ERR_OK) return rc;
  // The streamed file, or the TGA file that holds the rows, replaces the
  // target; an 8-bit door writes the target itself from the BitMap.
  return sink_->finish(decode_bands(band));
}

ErrorCode DecompressRun::finish(ErrorCode rc) {
  CodecDriverState& d = codec_driver;
  // Nothing to learn from the abort: a failing band call has ended the codec run already.
  if (rc != ERR_OK && started_) static_cast<void>(codec_abort());
  // Needed for failures that never reach the sink's own finish, such as one in start.
  if (rc != ERR_OK && sink_ != nullptr) sink_->abort();
  if (in_ > 0) codec_finish();
  work_ = platform::HeapBuffer();
  codec_free_io_buffer();
  // Takes the same counts the allocation gave, and comes after the codec has ended, since the
  // decoder writes into these rows.
  codec_free_strips(strips_, strip_rows_, blocks_, rows_per_block_);
  strips_ = nullptr;
  // The shared pointer is cleared too, so that codec_driver does not keep the address of freed
  // rows.
  d.strip_rows = nullptr;
  if (in_ > 0) file_close(in_);
  tga_.close();
  return rc;
}

}  // namespace

ErrorCode codec_decompress_init(const std::string& path) {
  // Has to come first, because it begins the run record that the assignments below fill.
  codec_run_begin();
  CodecDriverState& d = codec_driver;
  d.target = CODEC_TARGET_FILE;
  d.target_kind = TARGET_KIND_OTHER;
  d.vga_out_kind = CODEC_VGA_IN_PLACE;
  d.components = 3;
  d.out_bytes_per_pixel = 3;
  // Cleared so that a count from an earlier file does not carry over into this run.
  jpeg_file_components = 0;
  d.file_kind = codec_identify_file(path);
  switch (d.file_kind) {
    case CODEC_TYPE_KORV: d.korv_input = true; break;
    case CODEC_TYPE_JFIF: d.korv_input = false; break;
    case CODEC_TYPE_JTIF:
      d.jtif = true;
      d.korv_input = false;
      break;
    default: return ERR_BAD_FORMAT;
  }
  return ERR_OK;
}

ErrorCode codec_decompress_file(const char* source, const char* output, BitMap* bm, RowWriterOpenFn open,
                                RowWriterWriteRowsFn write_rows, RowWriterCloseFn close) {
  DecompressRun run(source, output, bm, open, write_rows, close);
  return run.run();
}

void korv_interpolate_lines(uint8_t* work, const uint8_t* const* lines, uint16_t count, uint32_t bytes_per_line,
                            uint16_t bytes_per_pixel) {
  // Two lines A and B become A, their average, B and B again, so work must hold 2 * count rows of
  // bytes_per_line. The last line has no successor and is repeated; a count of 0 writes nothing.
  for (uint32_t k = 0; k < count; ++k) {
    uint8_t* even = work + 2 * k * bytes_per_line;
    codec_copy_line(even, lines[k], bytes_per_line);
    if (k + 1 < count) {
      korv_average_lines(even + bytes_per_line, lines[k], lines[k + 1], bytes_per_line, bytes_per_pixel);
    } else {
      codec_copy_line(even + bytes_per_line, lines[k], bytes_per_line);
    }
  }
}

void codec_copy_line(uint8_t* destination, const uint8_t* source, uint32_t bytes) {
  // memmove allows the two rows to overlap.
  std::memmove(destination, source, bytes);
}
