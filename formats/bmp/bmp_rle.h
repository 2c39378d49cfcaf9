// BMP's own run-length encodings (RLE8 for 8-bit and RLE4 for 4-bit files),
// decoded one file row at a time, bottom line first. Pixels that the data
// skips (end of line, delta, end of bitmap) are index 0.
#pragma once
#include <cstdint>

#include "core/errors.h"

inline constexpr int BMP_COMPRESSION_RLE8 = 1;
inline constexpr int BMP_COMPRESSION_RLE4 = 2;

struct BmpRleState {
  int bits;  // 8 or 4
  int width;
  int resume_column;  // where the next row's data starts
  int blank_rows;     // rows a delta passes over before the data goes on
  bool done;          // end of bitmap seen
};

BmpRleState bmp_rle_start(int bits, int width);
// Fills one packed row (the file's depth, at least (width x bits + 7) / 8
// bytes) from the data read through file_read_buffered: ERR_OK, or ERR_READ
// when the data ends before the row does.
ErrorCode bmp_rle_decode_row(BmpRleState& state, int handle, uint8_t* row);
