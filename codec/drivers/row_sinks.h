// The sinks that take a decompress run's rows in memory, through a row
// writer, or onto the screen; the TGA file sink has a file of its own.
#pragma once
#include <cstdint>
#include <optional>

#include "codec/drivers/decompress_driver.h"
#include "codec/drivers/row_sink.h"
#include "core/bitmap.h"

// Rows decoded straight into display memory: nothing to put.
class DisplayMemorySink : public RowSink {
 public:
  explicit DisplayMemorySink(bool whole_rows) : whole_rows_(whole_rows) {}
  ErrorCode start() override { return whole_rows_ ? ERR_OK : ERR_NO_MEMORY; }
  ErrorCode put_rows(uint8_t* const*, uint16_t) override { return ERR_OK; }

 private:
  bool whole_rows_;  // the strips hold whole rows of the image
};

// Rows into a BitMap from its last row upwards: 24-bit B, G, R, or palette
// indices. The BitMap is made for the run unless the caller's storage is kept.
class BitMapSink : public RowSink {
 public:
  BitMapSink(BitMap& bm, const uint8_t* palette, bool indexed, uint16_t width)
      : bm_(bm), palette_(palette), indexed_(indexed), width_(width) {}
  ErrorCode start() override;
  ErrorCode put_rows(uint8_t* const* rows, uint16_t count) override;
  void abort() override;

 private:
  BitMap& bm_;
  const uint8_t* palette_;  // 256 R, G, B entries for indexed rows
  bool indexed_;
  uint16_t width_;  // of the image; a kept BitMap may be wider
  bool made_ = false;
};

// Rows streamed to a TIFF or BMP writer, whose file replaces the target at the end.
class RowWriterSink : public RowSink {
 public:
  struct Calls {
    RowWriterOpenFn open;
    RowWriterWriteRowsFn write_rows;
    RowWriterCloseFn close;
  };
  RowWriterSink(const char* path, Calls calls, uint32_t row_bytes)
      : path_(path), calls_(calls), row_bytes_(row_bytes) {}
  ErrorCode start() override;
  ErrorCode put_rows(uint8_t* const* rows, uint16_t count) override;
  ErrorCode finish(ErrorCode rc) override;
  void abort() override { close(); }

 private:
  void close();
  const char* path_;
  Calls calls_;
  uint32_t row_bytes_;
  int handle_ = 0;
};

// Rows through the VGA output stage: to the screen, or as indices into a BitMap.
class VgaStageSink : public RowSink {
 public:
  VgaStageSink(const uint8_t* palette, uint16_t width, std::optional<BitMapSink> bitmap)
      : palette_(palette), width_(width), bitmap_(std::move(bitmap)) {}
  ErrorCode start() override;
  ErrorCode put_rows(uint8_t* const* rows, uint16_t count) override;
  ErrorCode finish(ErrorCode rc) override;
  void abort() override;

 private:
  void close();
  const uint8_t* palette_;
  uint16_t width_;
  std::optional<BitMapSink> bitmap_;  // the BitMap of an in-place stage
  bool open_ = false;
};
