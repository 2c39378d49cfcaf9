/*
 * Expands one PackBits row per call, stopping at a full row or at the end of the source.
 */
#include "formats/tiff/tiff_packbits.h"

#include <algorithm>
#include <cstring>

uint32_t tif_packbits_decode_row(uint8_t* destination, uint32_t count, std::span<const uint8_t> source) {
  size_t in = 0;
  uint32_t out = 0;
  while (out < count && in < source.size()) {
    const uint8_t c = source[in++];
    if (c == 128) continue;
    if (c < 128) {
      const size_t literal = std::min<size_t>(c + 1u, source.size() - in);
      // Input moves past the whole literal even when the row keeps only part of it, so the next
      // row starts at a control byte.
      const size_t kept = std::min<size_t>(literal, count - out);
      std::memcpy(destination + out, source.data() + in, kept);
      in += literal;
      out += static_cast<uint32_t>(kept);
    } else {
      if (in == source.size()) break;
      const uint32_t kept = std::min<uint32_t>(257u - c, count - out);
      std::memset(destination + out, source[in++], kept);
      out += kept;
    }
  }
  return static_cast<uint32_t>(in);
}
