// Rows into an uncompressed TGA file of 16, 24 or 32 bits, written behind
// the decoder on a thread of their own when one is to spare. The file is
// opened at the start of the run and replaces the target only when the rows
// went to it.
#pragma once
#include <cstdint>

#include "codec/drivers/row_sink.h"
#include "codec/drivers/write_behind.h"
#include "formats/tga/tga_header.h"

class TgaFileSink : public RowSink {
 public:
  // ERR_OK or ERR_CREATE_OUTPUT.
  ErrorCode open(const char* path);
  bool opened() const { return handle_ > 0; }
  int handle() const { return handle_; }
  ErrorCode write_header(const TgaLayout& layout);
  // Rows of row_bytes, each bytes_per_pixel a pixel; blocks: the decoder's blocks of rows.
  void set_rows(uint32_t row_bytes, uint16_t bytes_per_pixel, uint16_t blocks);
  ErrorCode start() override;
  ErrorCode put_rows(uint8_t* const* rows, uint16_t count) override;
  ErrorCode finish(ErrorCode rc) override;
  void abort() override { static_cast<void>(behind_.finish()); }
  void close();

 private:
  int handle_ = -1;
  uint32_t row_bytes_ = 0;
  uint16_t bytes_per_pixel_ = 3;
  uint16_t blocks_ = 0;
  WriteBehind behind_;
};
