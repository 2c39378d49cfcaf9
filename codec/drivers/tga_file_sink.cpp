#include "codec/drivers/tga_file_sink.h"

#include <algorithm>

#include "codec/drivers/codec_driver_state.h"
#include "codec/jpeg/worker_pool.h"
#include "core/file_io.h"

ErrorCode TgaFileSink::open(const char* path) {
  handle_ = file_open_output(path, FILE_CREATE_WRITE, FILE_PERM_WRITE);
  return handle_ > 0 ? ERR_OK : ERR_CREATE_OUTPUT;
}

ErrorCode TgaFileSink::write_header(const TgaLayout& layout) {
  const TgaHeader h = tga_make_header(layout);
  return file_write(handle_, &h, sizeof h) == sizeof h ? ERR_OK : ERR_WRITE;
}

void TgaFileSink::set_rows(uint32_t row_bytes, uint16_t bytes_per_pixel, uint16_t blocks) {
  row_bytes_ = row_bytes;
  bytes_per_pixel_ = bytes_per_pixel;
  blocks_ = blocks;
}

// With threads to spare, a band's rows are written while the next is
// decoded; three blocks of rows in flight keep the writer busy. Without the
// thread they are written here.
ErrorCode TgaFileSink::start() {
  if (opened() && worker_threads_wanted() > 1)
    static_cast<void>(behind_.start(handle_, std::clamp<uint16_t>(blocks_, 2, 3)));
  return ERR_OK;
}

ErrorCode TgaFileSink::put_rows(uint8_t* const* rows, uint16_t count) {
  if (bytes_per_pixel_ == 4) {
    // The padding byte is left as the decoder found it; the file holds 0 there.
    for (uint16_t i = 0; i < count; ++i)
      for (uint32_t x = 3; x < row_bytes_; x += 4) rows[i][x] = 0;
  }
  if (behind_.running() && behind_.put(rows, count, row_bytes_)) return ERR_OK;
  if (behind_.failed()) return ERR_WRITE;
  if (rows_contiguous(rows, count, row_bytes_)) {
    const uint32_t all = row_bytes_ * count;
    return codec_write_block(nullptr, rows[0], static_cast<uint16_t>(row_bytes_), count, handle_) == all ? ERR_OK
                                                                                                         : ERR_WRITE;
  }
  for (uint16_t i = 0; i < count; ++i)
    if (codec_write_block(nullptr, rows[i], static_cast<uint16_t>(row_bytes_), 1, handle_) != row_bytes_)
      return ERR_WRITE;
  return ERR_OK;
}

// A band's write failed before anything that came after it.
ErrorCode TgaFileSink::finish(ErrorCode rc) {
  if (behind_.running() && !behind_.finish()) rc = ERR_WRITE;
  if (rc == ERR_OK && !file_commit(handle_)) rc = ERR_WRITE;
  return rc;
}

void TgaFileSink::close() {
  static_cast<void>(behind_.finish());
  if (handle_ > 0) file_close(handle_);
  handle_ = -1;
}
