// Entropy-coded bytes eight at a time: the fast Huffman coders move 64-bit
// words, first byte highest, and fall back to single bytes only around 0xFF.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>

// True when one of the bytes of w is 0xFF.
inline bool coded_word_has_ff(uint64_t w) {
  const uint64_t x = ~w;
  return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0;
}

inline uint64_t coded_word_load(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return __builtin_bswap64(w);
}

inline void coded_word_store(uint8_t* p, uint64_t w) {
  w = __builtin_bswap64(w);
  std::memcpy(p, &w, 8);
}

// Entry n keeps the top n bytes of a word.
constexpr std::array<uint64_t, 9> kCodedWordLeadingBytes = {0,
                                                            0xFF00000000000000ull,
                                                            0xFFFF000000000000ull,
                                                            0xFFFFFF0000000000ull,
                                                            0xFFFFFFFF00000000ull,
                                                            0xFFFFFFFFFF000000ull,
                                                            0xFFFFFFFFFFFF0000ull,
                                                            0xFFFFFFFFFFFFFF00ull,
                                                            0xFFFFFFFFFFFFFFFFull};
