/*
 * Decodes TIFF LZW strips in two passes. The first turns the packed bits into a list of 16-bit
 * codes and follows the growing code width; the second expands that list through a string table
 * into bytes. Both passes count table entries on their own from 258 and restart at a Clear code,
 * so their counting must stay in step. The table has to be preset by tif_lzw_alloc, after which
 * the same blocks can serve strip after strip.
 */
#include "formats/tiff/tiff_lzw.h"

#include <algorithm>

#include "platform/memory/heap.h"

namespace {

constexpr uint16_t kClear = 256, kEnd = 257, kFirstFree = 258;

// Sets codes 0-257. Expansion writes entries from 258 on and leaves these alone, so one preset
// lasts for all strips.
void preset_table(LzwStringEntry* table) {
  for (int i = 0; i < 256; ++i) table[i] = {static_cast<uint8_t>(i), 1, -1};
  table[kClear] = {0, 1, -1};
  table[kEnd] = {0, 1, -1};
}

// Writes the first keep bytes of code's string, length bytes long, at out,
// back to front along its prefix chain.
void write_string(const LzwStringEntry* table, uint16_t code, uint32_t length, uint32_t keep, uint8_t* out) {
  // The chain yields bytes last to first, so all length steps are walked even when fewer bytes are
  // kept. length must match the chain, or the walk would follow the -1 prefix.
  for (uint32_t i = length; i-- > 0;) {
    if (i < keep) out[i] = table[code].last;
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
  bool whole = true;
  for (;;) {
    uint16_t code;
    if (bit + width > total_bits) {
      code = kEnd;  // a strip that ends without its end code ends there
    } else {
      uint32_t value = 0;
      for (int i = 0; i < width; ++i, ++bit) value = value << 1 | ((source[bit >> 3] >> (7 - (bit & 7))) & 1);
      code = static_cast<uint16_t>(value);
    }
    // The list always ends with an end code, so that what came before a
    // fault still expands.
    if (n + 1 >= code_capacity && code != kEnd) {
      code = kEnd;
      whole = false;
    }
    codes[n++] = code;
    if (code == kEnd) break;
    if (code == kClear) {
      width = 9;
      counter = kFirstFree;
      limit = 512;
      continue;
    }
    // The counter runs one ahead of the expander's next entry, because the first code after Clear
    // adds none. The width thus grows after 254 codes, when entries 258-510 exist, and the
    // following code has 10 bits.
    if (++counter == limit) {
      if (width == 12) {  // no 13-bit codes
        codes[n++] = kEnd;
        whole = false;
        break;
      }
      ++width;
      limit *= 2;
    }
  }
  *code_count = n * 2;
  return whole;
}

bool tif_lzw_expand_codes(const uint16_t* codes, uint32_t code_count, LzwStringEntry* table, uint8_t* destination,
                          uint32_t limit) {
  // code_count is in bytes, two to a code.
  const uint32_t n = code_count / 2;
  if (n == 0 || codes[0] != kClear) return false;
  uint32_t written = 0, next = kFirstFree;
  int32_t previous = -1;
  for (uint32_t i = 0; i < n; ++i) {
    // Output past the limit is dropped: the strip is full.
    if (written == limit) return true;
    uint16_t code = codes[i];
    if (code == kEnd) return true;
    if (code == kClear) {
      next = kFirstFree;
      previous = -1;
      continue;
    }
    if (previous < 0) {  // right after Clear only a single byte may come
      if (code >= kFirstFree) return false;
      destination[written++] = static_cast<uint8_t>(code);
      previous = code;
      continue;
    }
    // Entries from before the last Clear are still in the table, and this test keeps them out of
    // reach. A code equal to next is the string being defined now: after Clear and 65, code 258
    // gives 65 65.
    if (code > next) return false;
    if (next >= kLzwTableEntries) return false;
    const auto prev = static_cast<uint16_t>(previous);
    const uint32_t length = code < next ? table[code].length : table[prev].length + 1u;
    const uint32_t keep = std::min(length, limit - written);
    uint8_t* out = destination + written;
    if (code < next) {
      write_string(table, code, length, keep, out);
    } else {
      // The previous string and its own first byte.
      write_string(table, prev, length - 1, std::min(keep, length - 1), out);
      if (keep == length) out[length - 1] = out[0];
    }
    written += keep;
    // out[0] is set by now, since written < limit left room for at least one byte.
    table[next] = {out[0], static_cast<uint16_t>(table[prev].length + 1), static_cast<int16_t>(prev)};
    ++next;
    previous = code;
  }
  return true;
}

bool tif_lzw_decode_strip(const uint8_t* source, uint32_t source_length, LzwStringEntry* table, uint16_t* codes,
                          uint32_t code_capacity, uint32_t limit, uint8_t* destination) {
  uint32_t code_bytes = 0;
  const bool unpacked = tif_lzw_unpack_codes(source, source_length, &code_bytes, codes, code_capacity);
  // Expansion runs even after a failed unpack, since the list still ends with an end code.
  const bool expanded = tif_lzw_expand_codes(codes, code_bytes, table, destination, limit);
  return unpacked && expanded;
}
