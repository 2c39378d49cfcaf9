// Modified Huffman code tables of fax group 3: for each colour 104 codes,
// index 0-63 terminating codes of runs 0-63, 64-90 make-up codes of runs
// 64-1728, 91-103 the shared extended make-up codes of runs 1792-2560.
#pragma once
#include <array>
#include <cstdint>

inline constexpr int kFaxCodeCount = 104;

struct FaxCodeSet {
  std::array<uint8_t, kFaxCodeCount> values;   // right-aligned code bits
  std::array<uint8_t, kFaxCodeCount> lengths;  // 2 to 13 bits
};

extern const FaxCodeSet fax_white_codes;
extern const FaxCodeSet fax_black_codes;
// For every byte: 0 bits (resp. 1 bits) at its most significant end before the first other bit.
extern const std::array<uint8_t, 256> fax_leading_zeros;
extern const std::array<uint8_t, 256> fax_leading_ones;

// The run of code index k.
constexpr int fax_code_run(int k) { return k < 64 ? k : (k - 63) * 64; }
