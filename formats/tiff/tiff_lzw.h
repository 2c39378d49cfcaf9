// TIFF LZW strips: codes unpacked into a list first, then expanded along
// the string table's prefix chains, each string written back to front.
#pragma once
#include <cstdint>

struct LzwStringEntry {
  uint8_t last;     // the string's last byte
  uint16_t length;  // strings reach up to 4096 bytes
  int16_t prefix;   // code of the string without its last byte; -1 for one byte
};

inline constexpr int kLzwTableEntries = 4096;

// False when either block cannot be had (neither is then held).
[[nodiscard]] bool tif_lzw_alloc(uint32_t decoded_size, LzwStringEntry** table, uint16_t** codes,
                                 uint32_t* code_capacity);
int tif_lzw_free(LzwStringEntry* table, uint16_t* codes);
// Decodes a strip into at most limit bytes at destination; what it would
// write past them is dropped. A strip that is damaged keeps what decoded
// before the fault. True when every code was sound.
[[nodiscard]] bool tif_lzw_decode_strip(const uint8_t* source, uint32_t source_length, LzwStringEntry* table,
                                        uint16_t* codes, uint32_t code_capacity, uint32_t limit, uint8_t* destination);
// Unpacks the codes into a list that always ends with the end code: false
// when a fault (a code wider than 12 bits, no room left) cut it short there.
[[nodiscard]] bool tif_lzw_unpack_codes(const uint8_t* source, uint32_t length, uint32_t* code_count, uint16_t* codes,
                                        uint32_t code_capacity);
// Expands the list into at most limit bytes: false at a code that cannot
// be expanded, whose string and the rest are not written.
[[nodiscard]] bool tif_lzw_expand_codes(const uint16_t* codes, uint32_t code_count, LzwStringEntry* table,
                                        uint8_t* destination, uint32_t limit);
// No program calls it; it is part of the library.
uint16_t tif_low_bit_mask(int n);
