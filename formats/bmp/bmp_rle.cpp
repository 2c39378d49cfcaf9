/*
 * Unpacks BMP run-length data into one packed row per call. BmpRleState carries over what a delta
 * leaves behind: the column to resume at, the rows still to leave blank, and the end-of-bitmap
 * flag. Calls must follow the file's row order on one handle, because each goes on where the last
 * stopped reading.
 */
#include "formats/bmp/bmp_rle.h"

#include <cstring>

#include "core/errors.h"
#include "core/file_io.h"

namespace {

// Pixels outside the row are dropped, so an overlong run is still consumed from the file but
// writes nothing past the width. At 4 bits the neighbour's nibble is kept; even columns use the
// high one.
void put_pixel(const BmpRleState& s, uint8_t* row, int x, uint8_t value) {
  if (x < 0 || x >= s.width) return;
  if (s.bits == 8) {
    row[x] = value;
  } else if (x & 1) {
    row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0) | (value & 0x0F));
  } else {
    row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0F) | (value << 4));
  }
}

// The k-th pixel of a run or literal byte: RLE4 alternates its two nibbles.
uint8_t pixel_of(const BmpRleState& s, uint8_t byte, int k) {
  if (s.bits == 8) return byte;
  return (k & 1) ? byte & 0x0F : byte >> 4;
}

bool read_bytes(int handle, uint8_t* out, uint16_t count) { return file_read_buffered(handle, out, count) == count; }

// A literal run of count pixels, padded to a whole 16-bit word in the file.
bool literal(const BmpRleState& s, int handle, uint8_t* row, int& x, int count) {
  // Five RLE4 pixels take 3 bytes, and 4 are read. The largest count, 255 at 8 bits, is padded to
  // 256 and just fills data.
  const int bytes = s.bits == 8 ? count : (count + 1) / 2;
  uint8_t data[256];
  if (!read_bytes(handle, data, static_cast<uint16_t>(bytes + (bytes & 1)))) return false;
  for (int k = 0; k < count; ++k) put_pixel(s, row, x++, pixel_of(s, data[s.bits == 8 ? k : k / 2], k));
  return true;
}

}  // namespace

BmpRleState bmp_rle_start(int bits, int width) { return BmpRleState{bits, width, 0, 0, false}; }

ErrorCode bmp_rle_decode_row(BmpRleState& s, int handle, uint8_t* row) {
  std::memset(row, 0, static_cast<size_t>((s.width * s.bits + 7) / 8));
  if (s.done) return ERR_OK;
  // A delta of 3 rows ends its own row and sets 2 here: two calls return zeros, the third resumes
  // at the saved column.
  if (s.blank_rows > 0) {
    --s.blank_rows;
    return ERR_OK;
  }
  int x = s.resume_column;
  s.resume_column = 0;
  // Clamping after each code keeps x from growing without bound when runs go on with no end of
  // line.
  for (;; x = x > s.width ? s.width : x) {
    uint8_t pair[2];
    if (!read_bytes(handle, pair, 2)) return ERR_READ;
    if (pair[0] != 0) {
      for (int k = 0; k < pair[0]; ++k) put_pixel(s, row, x++, pixel_of(s, pair[1], k));
      continue;
    }
    switch (pair[1]) {
      case 0:  // end of line
        return ERR_OK;
      case 1:  // end of bitmap
        s.done = true;
        return ERR_OK;
      case 2: {  // delta: right and up
        uint8_t delta[2];
        if (!read_bytes(handle, delta, 2)) return ERR_READ;
        x += delta[0];
        if (delta[1] == 0) break;
        s.resume_column = x;
        s.blank_rows = delta[1] - 1;
        return ERR_OK;
      }
      default:
        if (!literal(s, handle, row, x, pair[1])) return ERR_READ;
    }
  }
}
