// Where a decompress run's rows go, chosen once when the run knows its
// target: a TGA file, a BitMap, a streaming row writer, the VGA output stage
// or display memory. The driver starts the sink, puts each batch of rows,
// and finishes it; a run that fails anywhere after start aborts it.
#pragma once
#include <cstdint>

#include "core/errors.h"

class RowSink {
 public:
  virtual ~RowSink() = default;
  // Takes what the rows need: ERR_OK or a code.
  virtual ErrorCode start() = 0;
  // count rows, each of the run's row bytes; a sink may change them in place.
  virtual ErrorCode put_rows(uint8_t* const* rows, uint16_t count) = 0;
  // After the last band, or the one that failed: the run's result, with the
  // output put in place when that is ERR_OK.
  virtual ErrorCode finish(ErrorCode rc) { return rc; }
  // The run failed: what start took is released and nothing is left behind.
  virtual void abort() {}
};

// True when the rows lie one after another, row_bytes apart.
bool rows_contiguous(uint8_t* const* rows, uint16_t count, uint32_t row_bytes);
