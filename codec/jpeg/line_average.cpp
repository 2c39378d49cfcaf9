/*
 * Blends two lines into one, rounding down, by bytes or by the 5-bit fields of little-endian
 * words.
 */
#include "codec/jpeg/line_average.h"

#include "core/byte_order.h"

void korv_average_lines(uint8_t* out, const uint8_t* a, const uint8_t* b, uint32_t bytes, uint16_t bytes_per_pixel) {
  if (bytes_per_pixel != 2) {
    for (uint32_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>((a[i] + b[i]) >> 1);
    return;
  }
  // An odd last byte stays unwritten.
  for (uint32_t i = 0; i + 1 < bytes; i += 2) {
    const uint16_t wa = read_le16(&a[i]), wb = read_le16(&b[i]);
    uint16_t w = 0;
    // Fields are summed apart so no carry crosses over: 31 and 30 give 30.
    for (int shift = 0; shift <= 10; shift += 5)
      w = static_cast<uint16_t>(w | ((((wa >> shift) & 31) + ((wb >> shift) & 31)) >> 1) << shift);
    write_le16(&out[i], w);
  }
}
