/*
 * Delivers decoded rows to a BitMap, a streaming writer or the VGA stage, taking the image's facts
 * from the shared codec_driver. A sink must be started before rows are put, since start makes the
 * BitMap or opens the handle or stage. The sinks remember what they took, so that closing or
 * aborting gives back just that. VgaStageSink can wrap a BitMapSink and hands it each batch once
 * the stage has run.
 */
#include "codec/drivers/row_sinks.h"

#include <algorithm>

#include "codec/containers/korv_format.h"
#include "codec/drivers/codec_driver_state.h"
#include "codec/drivers/vga_output.h"
#include "core/file_io.h"
#include "core/storage.h"

bool rows_contiguous(uint8_t* const* rows, uint16_t count, uint32_t row_bytes) {
  for (uint16_t i = 1; i < count; ++i)
    if (rows[i] != rows[i - 1] + row_bytes) return false;
  return true;
}

ErrorCode BitMapSink::start() {
  CodecDriverState& d = codec_driver;
  BitMap& bm = bm_;
  if (!indexed_ && d.keep_storage && bm.BitsPerPixel == 24 && (bm.Flags & BMF_ALLOCATED) != 0) {
    // Rows go into the caller's storage, which must hold the whole image.
    if (bm.Width < d.width || bm.Height < d.height) return ERR_OUT_OF_RANGE;
  } else {
    if (d.keep_storage) bitmap_free(bm);
    bitmap_init(bm, d.width, d.height, indexed_ ? 8 : 24);
    if (ErrorCode rc = bitmap_allocate(bm, STORE_EXTENDED); rc != ERR_OK) return rc;
    // Marks the BitMap as made by this run, so abort frees it; caller storage that is reused
    // leaves this false and survives a failed run.
    made_ = true;
  }
  if (indexed_) {
    std::copy_n(palette_, KORV_PALETTE_BYTES, bm.Palette.begin());
    bm.Colors = 256;
  } else {
    bm.ColorOrder = COLOR_ORDER_BGR;
  }
  d.indexed_output = true;
  return ERR_OK;
}

ErrorCode BitMapSink::put_rows(uint8_t* const* rows, uint16_t count) {
  CodecDriverState& d = codec_driver;
  const int bytes = indexed_ ? width_ : width_ * 3;
  for (uint16_t i = 0; i < count; ++i) {
    const int r = bitmap_put_row(bm_, rows[i], d.out_row, bytes);
    // A result of 0 carries no code of its own, so it becomes ERR_WRITE. out_row moves only after
    // a stored row and carries over to the next batch.
    if (r <= 0) return r < 0 ? failure_code(r) : ERR_WRITE;
    --d.out_row;
  }
  return ERR_OK;
}

void BitMapSink::abort() {
  if (made_) bitmap_free(bm_);
  made_ = false;
}

ErrorCode RowWriterSink::start() {
  const CodecDriverState& d = codec_driver;
  // +1: rows are written in the order they arrive; -1: from the file's far end.
  const int step = d.writer_bits == 24 ? (d.file_top_down ? 1 : -1) : (d.file_top_down ? -1 : 1);
  // For a bottom-up file step is -1 when writer_bits is 24 and 1 otherwise; a top-down file gives
  // the opposite.
  const int handle = calls_.open(path_, d.width, d.height, 24, nullptr, step);
  if (handle <= 0) return failure_code(handle);
  handle_ = handle;
  return ERR_OK;
}

ErrorCode RowWriterSink::put_rows(uint8_t* const* rows, uint16_t count) {
  if (rows_contiguous(rows, count, row_bytes_)) return calls_.write_rows(handle_, rows[0], count, 24);
  for (uint16_t i = 0; i < count; ++i)
    if (ErrorCode r = calls_.write_rows(handle_, rows[i], 1, 24); r != ERR_OK) return r;
  return ERR_OK;
}

ErrorCode RowWriterSink::finish(ErrorCode rc) {
  // The commit needs the open handle, so it comes before close; a run that has already failed
  // skips it and keeps its code.
  if (rc == ERR_OK && !file_commit(handle_)) rc = ERR_WRITE;
  close();
  return rc;
}

void RowWriterSink::close() {
  if (handle_ > 0) calls_.close(handle_);
  handle_ = 0;
}

ErrorCode VgaStageSink::start() {
  const CodecDriverState& d = codec_driver;
  if (bitmap_) {
    if (ErrorCode rc = bitmap_->start(); rc != ERR_OK) return rc;
  }
  const int16_t kind = d.components == 1 ? CODEC_VGA_GREY : CODEC_VGA_COLOR;
  const ErrorCode rc =
      codec_vga_open(palette_, kind, d.vga_out_kind, codec_screen.pos_x, codec_screen.pos_y, d.file_top_down ? -1 : 1);
  if (rc != ERR_OK) return rc;
  open_ = true;
  return ERR_OK;
}

ErrorCode VgaStageSink::put_rows(uint8_t* const* rows, uint16_t count) {
  // The stage goes first because it may change the rows in place, and the BitMap has to store what
  // it leaves there.
  if (codec_vga_write_rows(rows, width_, count, codec_driver.vga_out_kind) != ERR_OK) return ERR_WRITE;
  return bitmap_ ? bitmap_->put_rows(rows, count) : ERR_OK;
}

ErrorCode VgaStageSink::finish(ErrorCode rc) {
  close();
  return rc;
}

void VgaStageSink::abort() {
  close();
  if (bitmap_) bitmap_->abort();
}

void VgaStageSink::close() {
  if (open_) codec_vga_close(codec_driver.vga_out_kind);
  open_ = false;
}
