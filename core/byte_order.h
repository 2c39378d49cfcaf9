// Reading and writing multi-byte numbers in file headers, byte by byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

inline uint16_t read_le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t read_le32(const uint8_t* p) { return read_le16(p) | uint32_t{read_le16(p + 2)} << 16; }
inline uint16_t read_be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

inline void write_le16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void write_le32(uint8_t* p, uint32_t v) {
  write_le16(p, v);
  write_le16(p + 2, v >> 16);
}

// A little-endian number as a header record holds it: the record keeps the
// file's bytes, whatever the host's order, and the field reads and writes as a T.
template <typename T>
struct LittleEndian {
  uint8_t bytes[sizeof(T)];

  constexpr operator T() const {
    std::make_unsigned_t<T> v = 0;
    for (size_t i = sizeof(T); i-- > 0;) v = static_cast<std::make_unsigned_t<T>>(v << 8 | bytes[i]);
    return static_cast<T>(v);
  }
  constexpr LittleEndian& operator=(T value) {
    auto v = static_cast<std::make_unsigned_t<T>>(value);
    for (size_t i = 0; i < sizeof(T); ++i, v = static_cast<std::make_unsigned_t<T>>(v >> 8))
      bytes[i] = static_cast<uint8_t>(v);
    return *this;
  }
};
using Le16 = LittleEndian<uint16_t>;
using Le32 = LittleEndian<uint32_t>;
