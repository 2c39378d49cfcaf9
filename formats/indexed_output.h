// How the BMP and PCX writers turn a record's pixels into the indices of a
// 4-bit or 1-bit file, so that the file shows the picture:
// - 4 bits: a record of 4 bits or less keeps its own colours (a 1-bit record
//   black and white); an 8-bit grey ramp keeps index / 16 under the writer's
//   own ramp; an 8-bit record using at most 16 entries writes those entries;
//   any other image is reduced to 16 colours first (an 8-bit one through a
//   24-bit expansion, since the reduction leaves palette images alone).
// - 1 bit: each palette entry's luminance thresholded at 128.
#pragma once
#include <array>
#include <cstdint>

#include "core/bitmap.h"
#include "core/errors.h"

struct IndexedOutput {
  IndexedOutput() = default;
  ~IndexedOutput();  // releases the reduction
  IndexedOutput(const IndexedOutput&) = delete;
  IndexedOutput& operator=(const IndexedOutput&) = delete;

  BitMap* source = nullptr;               // the record the rows come from
  BitMap reduced;                         // a 16-colour reduction, when one was needed
  std::array<uint8_t, 256> index_of{};    // file index of each widened source index
  std::array<uint8_t, 16 * 3> palette{};  // the file's colours, R, G, B
  int bits = 0;
};

// Chooses the file's indices for a record of any depth saved at 4 bits;
// grey_step is the writer's grey ramp step (entry i = grey_step x i).
// ERR_OK, ERR_NO_MEMORY, or the reduction's or a row's code.
ErrorCode indexed_output_16(IndexedOutput& out, BitMap& record, int grey_step);
// The same for 1 bit from a record of 8 bits or less (a 1-bit record keeps its indices).
void indexed_output_2(IndexedOutput& out, BitMap& record);
// One row read from out.source (at least BytesPerLine and Width bytes) into
// packed file pixels.
void indexed_output_row(const IndexedOutput& out, uint8_t* row);

// Packs values of 0 .. 2^bits - 1, one a byte, to bits per pixel (high bits first).
void pack_low_bits(uint8_t* line, int bits, uint32_t pixel_count);
