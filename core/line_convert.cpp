/*
 * Converts lines of pixels between depths and byte sizes within the caller's own buffer. Each
 * conversion picks its direction by whether pixels grow: growing ones run from the last pixel back
 * and shrinking ones forwards, so no source pixel is overwritten before it is read. The buffer
 * must therefore hold the larger of the two layouts. line_convert_depth handles pixels of 8 bits
 * or fewer, line_convert_pixel_size those of 1 to 4 whole bytes; the rest copies bits and byte
 * pairs.
 */
#include "core/line_convert.h"

#include <cstring>

#include "core/byte_order.h"

namespace {

// Reading and writing packed pixels of 1, 2 or 4 bits, most significant first.
uint8_t get_packed(const uint8_t* line, uint32_t p, int bpp) {
  int per_byte = 8 / bpp;
  // For 2-bit pixel 5, the byte is 1 and the shift is 8 - 2 x 2 = 4, so it sits in bits 5 and 4.
  int shift = 8 - bpp * (static_cast<int>(p % per_byte) + 1);
  return static_cast<uint8_t>((line[p / per_byte] >> shift) & ((1 << bpp) - 1));
}

void put_packed(uint8_t* line, uint32_t p, int bpp, uint8_t value) {
  int per_byte = 8 / bpp;
  int shift = 8 - bpp * (static_cast<int>(p % per_byte) + 1);
  uint8_t mask = static_cast<uint8_t>(((1 << bpp) - 1) << shift);
  uint8_t& byte = line[p / per_byte];
  byte = static_cast<uint8_t>((byte & ~mask) | ((value << shift) & mask));
}

uint8_t narrow(uint8_t value, int to_bpp, int from_bpp) {
  // The cut lies low in the range: 8-bit values from 16 up and 4-bit values from 4 up become 1.
  if (to_bpp == 1) return from_bpp == 8 ? value >= 16 : value >= 4;
  return value >> 4;  // 8 -> 4 keeps the high nibble
}

// The pairs that convert; 2 -> 8 serves writers that expand 2-bit records.
bool converts(int to_bpp, int from_bpp) {
  switch (from_bpp * 10 + to_bpp) {
    case 18:
    case 28:
    case 48:
    case 14:
    case 84:
    case 81:
    case 41: return true;
    default: return false;
  }
}

// Growing conversions run from the last pixel so that they work in place.
void widen(uint8_t* line, int to_bpp, int from_bpp, uint32_t n) {
  if (to_bpp == 8) {
    // Values are copied, not scaled: a 4-bit 15 stays 15 in its byte.
    for (uint32_t p = n; p-- > 0;) line[p] = get_packed(line, p, from_bpp);
    return;
  }
  int per_byte = 8 / to_bpp;
  uint32_t bytes = (n + per_byte - 1) / per_byte;
  for (uint32_t k = bytes; k-- > 0;) {
    uint8_t out = 0;
    for (int i = 0; i < per_byte; ++i) {
      uint32_t p = k * per_byte + i;
      if (p < n) out |= static_cast<uint8_t>(get_packed(line, p, from_bpp) << (8 - to_bpp * (i + 1)));
    }
    line[k] = out;  // a partly covered last byte gets zero low bits
  }
}

// Narrowing conversions run forwards; a partly covered last 1-bit byte keeps its low bits.
void narrow_line(uint8_t* line, int to_bpp, int from_bpp, uint32_t n) {
  int per_byte = 8 / to_bpp;
  uint32_t bytes = (n + per_byte - 1) / per_byte;
  for (uint32_t k = 0; k < bytes; ++k) {
    uint8_t out = to_bpp == 1 ? line[k] : 0;
    uint8_t values[8];
    int count = 0;
    for (int i = 0; i < per_byte && k * per_byte + i < n; ++i)
      values[count++] = narrow(from_bpp == 8 ? line[k * per_byte + i] : get_packed(line, k * per_byte + i, from_bpp),
                               to_bpp, from_bpp);
    for (int i = 0; i < count; ++i) {
      int shift = 8 - to_bpp * (i + 1);
      uint8_t mask = static_cast<uint8_t>(((1 << to_bpp) - 1) << shift);
      out = static_cast<uint8_t>((out & ~mask) | (values[i] << shift));
    }
    line[k] = out;
  }
}

uint8_t field_to_byte(uint16_t word, int k) {
  uint8_t field = (word >> (5 * k)) & 31;
  // Setting the low three bits makes 31 a full 255, while 0 stays 0 so that black is kept.
  return field ? static_cast<uint8_t>(field << 3 | 7) : 0;
}

// One pixel from `from` bytes to `to` bytes; in and out may be the same place.
void convert_pixel(const uint8_t* in, uint8_t* out, int from, int to) {
  // The pixel is copied out first because out may overlay in; only `from` bytes are read, so
  // nothing past the line's last pixel is touched.
  uint8_t b[4] = {in[0], from > 1 ? in[1] : uint8_t{0}, from > 2 ? in[2] : uint8_t{0}, from > 3 ? in[3] : uint8_t{0}};
  if (from == 1) {
    uint8_t v = b[0];
    // 0x0421 has a one at the foot of each 5-bit field, so the product repeats the grey in all
    // three: 31 gives 0x7FFF.
    if (to == 2) write_le16(out, (v >> 3) * 0x0421u);
    else out[0] = out[1] = out[2] = v;
    if (to == 4) out[3] = 0;
  } else if (from == 2) {
    uint16_t w = read_le16(b);
    if (to == 1) {
      // The mean of the fields is rounded up, then multiplied by 8, so full white becomes 248.
      out[0] = static_cast<uint8_t>(((w & 31) + ((w >> 5) & 31) + ((w >> 10) & 31) + 2) / 3 << 3);
    } else {
      for (int k = 0; k < 3; ++k) out[k] = field_to_byte(w, k);
      if (to == 4) out[3] = 0;
    }
  } else if (to == 1) {
    out[0] = static_cast<uint8_t>((b[0] + b[1] + b[2] + 2) / 3);
  } else if (to == 2) {
    uint16_t w = static_cast<uint16_t>((b[0] >> 3) | (b[1] >> 3) << 5 | (b[2] >> 3) << 10);
    // The fourth byte survives only as its top bit, stored in bit 15.
    if (from == 4) w |= static_cast<uint16_t>((b[3] & 0x80) << 8);
    write_le16(out, w);
  } else {
    out[0] = b[0];
    out[1] = b[1];
    out[2] = b[2];
    if (to == 4) out[3] = 0;
  }
}

}  // namespace

void line_convert_depth(uint8_t* line, int to_bpp, int from_bpp, uint32_t n) {
  if (!converts(to_bpp, from_bpp)) return;
  if (to_bpp > from_bpp) widen(line, to_bpp, from_bpp, n);
  else narrow_line(line, to_bpp, from_bpp, n);
}

uint32_t line_convert_pixel_size(uint8_t* line, uint32_t n, int from, int to) {
  if (from < 1 || from > 4 || to < 1 || to > 4 || from == to) return n * static_cast<uint32_t>(to);
  if (to > from) {
    for (uint32_t p = n; p-- > 0;) convert_pixel(line + p * from, line + p * to, from, to);
  } else {
    for (uint32_t p = 0; p < n; ++p) convert_pixel(line + p * from, line + p * to, from, to);
  }
  return n * static_cast<uint32_t>(to);
}

void line_extract_bits(const uint8_t* bytes, uint32_t bit_offset, uint32_t bit_count, uint8_t* out) {
  uint8_t acc = 0;
  uint32_t in_acc = 0;
  for (uint32_t i = 0; i < bit_count; ++i) {
    uint32_t bit = bit_offset + i;
    acc = static_cast<uint8_t>(acc << 1 | ((bytes[bit >> 3] >> (7 - (bit & 7))) & 1));
    if (++in_acc == 8) {
      *out++ = acc;
      acc = 0;
      in_acc = 0;
    }
  }
  if (in_acc != 0) *out = acc;
}

// The result is the bit in place, not 1: index 0 gives 0x80 or 0.
uint8_t pixel_test_bit(uint8_t byte, int index) { return byte & (0x80 >> index); }

void pixel_copy_packed(uint8_t* destination, uint32_t destination_bit, const uint8_t* source, uint32_t source_bit,
                       int bpp) {
  if (bpp != 1 && bpp != 4) return;
  uint8_t value = get_packed(source, source_bit / bpp, bpp);
  uint8_t& byte = destination[destination_bit >> 3];
  // Pixels of a byte must be written left to right: the first one clears what follows it, so a
  // later return to it would wipe its neighbours.
  if ((destination_bit & 7) == 0) byte = bpp == 1 ? 0 : byte & 0xF0;
  put_packed(destination, destination_bit / bpp, bpp, value);
}

void line_copy_swap_bytes(const uint8_t* source, uint8_t* destination, size_t byte_count) {
  size_t words = byte_count / 2;
  // Needed when the destination starts inside the source, where a forward run would overwrite
  // words still to be read. An odd last byte is not copied: 5 bytes make 2 words.
  bool backwards = destination > source && destination < source + byte_count;
  for (size_t i = 0; i < words; ++i) {
    size_t w = backwards ? words - 1 - i : i;
    uint8_t lo = source[2 * w], hi = source[2 * w + 1];
    destination[2 * w] = hi;
    destination[2 * w + 1] = lo;
  }
}

void* line_copy_huge(void* destination, const void* source, size_t count) {
  // Flat memory: no segment to advance.
  return std::memmove(destination, source, count);
}
