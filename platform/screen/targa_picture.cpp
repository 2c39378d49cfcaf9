/*
 * Copies the board's memory into a top-down RGB picture, converting each pixel by the board's
 * pixel size; the picture is built anew on each call and the board is only read.
 */
#include "platform/screen/targa_picture.h"

#include <cstddef>

#include "platform/targa/targa_board.h"

namespace platform {
namespace {

uint8_t widen5(uint32_t field) { return static_cast<uint8_t>(field << 3 | field >> 2); }

void pixel_rgb(const TargaBoardState& b, const uint8_t* p, uint8_t* out) {
  switch (b.pixel_bytes) {
    case 1: out[0] = out[1] = out[2] = p[0]; break;
    case 2: {
      uint32_t w = p[0] | p[1] << 8;
      out[0] = widen5(w >> 10 & 31);
      out[1] = widen5(w >> 5 & 31);
      out[2] = widen5(w & 31);
      break;
    }
    default:
      out[0] = p[2];
      out[1] = p[1];
      out[2] = p[0];
      break;
  }
}

}  // namespace

ScreenPicture render_targa_picture() {
  const TargaBoardState& b = targa_board_state();
  ScreenPicture picture;
  if (b.depth == 0) return picture;
  picture.width = kTargaPictureWidth;
  picture.height = kTargaPictureHeight;
  picture.rgb.assign(size_t{kTargaPictureWidth} * kTargaPictureHeight * 3, 0);
  // Display off gives a black picture of full size, unlike the empty one of a board with no depth.
  if ((b.control_word & 3) == 0) return picture;
  for (int row = 0; row < kTargaPictureHeight; ++row) {
    const uint8_t* line =
        b.memory.data() + static_cast<size_t>(kTargaPictureHeight - 1 - row) * kTargaLinePixels * b.pixel_bytes;
    uint8_t* out = picture.rgb.data() + static_cast<size_t>(row) * kTargaPictureWidth * 3;
    for (int x = 0; x < kTargaPictureWidth; ++x) pixel_rgb(b, line + x * b.pixel_bytes, out + 3 * x);
  }
  return picture;
}

}  // namespace platform
