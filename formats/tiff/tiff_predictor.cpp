/*
 * Turns rows of differences back into samples by running sums, one sum per colour component,
 * starting afresh on each row.
 */
#include "formats/tiff/tiff_predictor.h"

#include "core/byte_order.h"

namespace {

// Each byte adds the output byte `distance` places before it, modulo 256.
void accumulate(uint32_t bytes, int distance, const uint8_t* source, uint8_t* destination) {
  // With distance 1 the bytes 10, 5, 255 become 10, 15, 14. The loop must run upwards, since each
  // sum needs an earlier finished one.
  for (uint32_t k = 0; k < bytes; ++k)
    destination[k] =
        static_cast<uint8_t>(k < static_cast<uint32_t>(distance) ? source[k] : destination[k - distance] + source[k]);
}

}  // namespace

void tif_unpredict_bytes(uint32_t width, const uint8_t* source, uint8_t* destination) {
  accumulate(width, 1, source, destination);
}

void tif_unpredict_rgb(uint32_t width, const uint8_t* source, uint8_t* destination) {
  accumulate(width * 3, 3, source, destination);
}

void tif_unpredict_rgb555(uint32_t width, const uint8_t* source, uint8_t* destination) {
  uint16_t previous = 0;
  for (uint32_t p = 0; p < width; ++p) {
    const uint16_t in = read_le16(&source[2 * p]);
    uint16_t out = in;
    // The first pixel is copied whole; later ones sum each 5-bit field modulo 32 and leave bit 15
    // clear.
    if (p != 0) {
      out = 0;
      for (int shift = 0; shift < 15; shift += 5)
        out |= static_cast<uint16_t>((((previous >> shift) + (in >> shift)) & 31) << shift);
    }
    write_le16(&destination[2 * p], out);
    previous = out;
  }
}
