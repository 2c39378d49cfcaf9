#include "formats/tiff/tiff_lzw.h"

#include "platform/heap.h"

namespace {

constexpr uint16_t kClear = 256, kEnd = 257, kFirstFree = 258;

void preset_table(LzwStringEntry* table) {
  for (int i = 0; i < 256; ++i) table[i] = {static_cast<uint8_t>(i), 1, -1};
  table[kClear] = {0, 1, -1};
  table[kEnd] = {0, 1, -1};
}

// Writes the string of code at out, back to front along its prefix chain.
void write_string(const LzwStringEntry* table, uint16_t code, uint8_t* out) {
  for (int i = table[code].length - 1; i >= 0; --i) {
    out[i] = table[code].last;
    code = static_cast<uint16_t>(table[code].prefix);
  }
}

}  // namespace

uint16_t tif_low_bit_mask(int n) { return static_cast<uint16_t>((1u << n) - 1); }

bool tif_lzw_alloc(uint32_t decoded_size, LzwStringEntry** table, uint16_t** codes, uint32_t* code_capacity) {
  *table = static_cast<LzwStringEntry*>(platform::heap_alloc(kLzwTableEntries * sizeof(LzwStringEntry)));
  *code_capacity = decoded_size + 1;
  *codes = static_cast<uint16_t*>(platform::heap_alloc(size_t{*code_capacity} * sizeof(uint16_t)));
  if (*table == nullptr || *codes == nullptr) {
    tif_lzw_free(*table, *codes);
    *table = nullptr;
    *codes = nullptr;
    return false;
  }
  preset_table(*table);
  return true;
}

int tif_lzw_free(LzwStringEntry* table, uint16_t* codes) {
  platform::heap_free(table);
  platform::heap_free(codes);
  return 1;
}

bool tif_lzw_unpack_codes(const uint8_t* source, uint32_t length, uint32_t* code_count, uint16_t* codes,
                          uint32_t code_capacity) {
  int width = 9;
  uint32_t counter = kFirstFree, limit = 512;
  uint64_t bit = 0;
  const uint64_t total_bits = uint64_t{length} * 8;
  uint32_t n = 0;
  for (;;) {
    uint16_t code;
    if (bit + width > total_bits) {
      code = kEnd;  // a strip that ends without its end code ends there
    } else {
      uint32_t value = 0;
      for (int i = 0; i < width; ++i, ++bit) value = value << 1 | ((source[bit >> 3] >> (7 - (bit & 7))) & 1);
      code = static_cast<uint16_t>(value);
    }
    if (n >= code_capacity) return false;
    codes[n++] = code;
    if (code == kEnd) break;
    if (code == kClear) {
      width = 9;
      counter = kFirstFree;
      limit = 512;
      continue;
    }
    if (++counter == limit) {
      if (width == 12) return false;  // no 13-bit codes
      ++width;
      limit *= 2;
    }
  }
  *code_count = n * 2;
  return true;
}

bool tif_lzw_expand_codes(const uint16_t* codes, uint32_t code_count, LzwStringEntry* table, uint8_t* destination,
                          uint32_t limit) {
  const uint32_t n = code_count / 2;
  if (n == 0 || codes[0] != kClear) return false;
  uint32_t written = 0, next = kFirstFree;
  int32_t previous = -1;
  for (uint32_t i = 0; i < n; ++i) {
    uint16_t code = codes[i];
    if (code == kEnd) return true;
    if (code == kClear) {
      next = kFirstFree;
      previous = -1;
      continue;
    }
    if (previous < 0) {  // right after Clear only a single byte may come
      if (code >= kFirstFree) return false;
      if (written + 1 > limit) return false;
      destination[written++] = static_cast<uint8_t>(code);
      previous = code;
      continue;
    }
    if (code > next) return false;
    if (next >= kLzwTableEntries) return false;
    uint16_t prev = static_cast<uint16_t>(previous);
    uint32_t length = code < next ? table[code].length : table[prev].length + 1u;
    if (written + length > limit) return false;
    uint8_t first;
    if (code < next) {
      write_string(table, code, destination + written);
      first = destination[written];
    } else {
      write_string(table, prev, destination + written);
      first = destination[written];
      destination[written + length - 1] = first;
    }
    written += length;
    table[next] = {first, static_cast<uint16_t>(table[prev].length + 1), static_cast<int16_t>(prev)};
    ++next;
    previous = code;
  }
  return true;
}

bool tif_lzw_decode_strip(const uint8_t* source, uint32_t source_length, LzwStringEntry* table, uint16_t* codes,
                          uint32_t code_capacity, uint32_t limit, uint8_t* destination) {
  uint32_t code_bytes = 0;
  if (!tif_lzw_unpack_codes(source, source_length, &code_bytes, codes, code_capacity)) return false;
  return tif_lzw_expand_codes(codes, code_bytes, table, destination, limit);
}
