/*
 * Checks LZW strip decoding and the undoing of horizontal differencing, both on byte arrays
 * without a TIFF file around them. The LZW cases go through a table of strips, each decoded with
 * freshly allocated tables into 8 bytes of output, which is small enough to reach the limits. Heap
 * block counts before and after show whether the tables were given back.
 */
#include "formats/tiff/tiff_lzw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/tiff/tiff_predictor.h"
#include "platform/memory/heap.h"

namespace {

// Packs 9-bit codes most significant bit first.
std::vector<uint8_t> pack9(std::initializer_list<int> codes) {
  // Up to 7 bits wait in acc for the next code, and the last byte is padded with 0 bits: {256,
  // 'A'} becomes 0x80, 0x10, 0x40.
  std::vector<uint8_t> out;
  uint32_t acc = 0;
  int bits = 0;
  for (int c : codes) {
    acc = acc << 9 | static_cast<uint32_t>(c);
    bits += 9;
    while (bits >= 8) {
      out.push_back(static_cast<uint8_t>(acc >> (bits - 8)));
      bits -= 8;
    }
  }
  if (bits) out.push_back(static_cast<uint8_t>(acc << (8 - bits)));
  return out;
}

// Output is what must stand at the start of the buffer, also when result is 0; bytes after it are
// not compared.
struct Case {
  const char* name;
  std::vector<uint8_t> strip;
  int result;
  std::string output;
};

TEST(TiffLzw, StripsDecodeOrFail) {
  // Code 258 is the first table string. After A and B it means "AB"; straight after a single A it
  // is the code about to be defined, the last string plus its own first byte, "AA".
  const Case cases[] = {
      {"strings", pack9({256, 'A', 'B', 258, 257}), 1, "ABAB"},
      {"code equal to the next code", pack9({256, 'A', 258, 257}), 1, "AAA"},
      {"clear in the middle", pack9({256, 'A', 'B', 256, 'C', 258, 257}), 1, "ABC"},
      {"clear after clear, end after clear", pack9({256, 256, 'X', 256, 257}), 1, "X"},
      {"no end code", pack9({256, 'A', 'B'}), 1, "AB"},
      {"first code not clear", pack9({'A', 257}), 0, ""},
      {"table code right after clear", pack9({256, 258, 257}), 0, ""},
      {"code beyond the next code: what came before is kept", pack9({256, 'A', 300, 257}), 0, "A"},
      {"more codes than the list holds",
       pack9({256, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 257}), 0,
       "ABCDEFGH"},
      {"past the limit: the rest dropped", pack9({256, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 257}), 1,
       "ABCDEFGH"},
      {"a string cut at the limit", pack9({256, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 258, 257}), 1, "ABCDEFGA"},
      {"its own code cut at the limit", pack9({256, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 264, 257}), 1, "ABCDEFGG"},
  };
  for (const Case& c : cases) {
    size_t live = platform::heap_live_count();
    LzwStringEntry* table;
    uint16_t* codes;
    uint32_t capacity;
    ASSERT_TRUE(tif_lzw_alloc(16, &table, &codes, &capacity));  // room for 17 codes
    std::vector<uint8_t> out(8, 0);
    int result = tif_lzw_decode_strip(c.strip.data(), static_cast<uint32_t>(c.strip.size()), table, codes, capacity, 8,
                                      out.data());
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(std::string(out.begin(), out.begin() + c.output.size()), c.output) << c.name;
    tif_lzw_free(table, codes);
    EXPECT_EQ(platform::heap_live_count(), live);
  }
}

TEST(TiffLzw, AllocationFailureHoldsNothing) {
  size_t live = platform::heap_live_count();
  // Makes the second allocation fail, so the block obtained first has to be released for the
  // counts to match.
  platform::heap_fail_nth(2);
  LzwStringEntry* table;
  uint16_t* codes;
  uint32_t capacity;
  EXPECT_FALSE(tif_lzw_alloc(100, &table, &codes, &capacity));
  platform::heap_reset();
  EXPECT_EQ(platform::heap_live_count(), live);
}

TEST(TiffPredictor, HorizontalDifferencing) {
  const uint8_t grey[] = {10, 1, 1, 1};
  uint8_t out[4];
  tif_unpredict_bytes(4, grey, out);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{10, 11, 12, 13}));

  const uint8_t rgb[] = {200, 10, 0, 100, 1, 255, 0, 1, 1};
  uint8_t rgb_out[9];
  // Each channel adds to the same channel of the pixel before, modulo 256: red goes 200, 200 + 100
  // - 256 = 44, 44 and blue 0, 255, 0.
  tif_unpredict_rgb(3, rgb, rgb_out);
  EXPECT_EQ(std::vector<uint8_t>(rgb_out, rgb_out + 9), (std::vector<uint8_t>{200, 10, 0, 44, 11, 255, 44, 12, 0}));

  // 5-5-5 fields accumulate modulo 32 each.
  const uint8_t words[] = {0xFF, 0x7F, 0x21, 0x04};  // (31,31,31), then (1,1,1)
  uint8_t word_out[4];
  // Adding 0x0421 to 0x7FFF as whole words would give 0x8420; the expected 0 shows that no carry
  // passes from one field into the next.
  tif_unpredict_rgb555(2, words, word_out);
  EXPECT_EQ(std::vector<uint8_t>(word_out, word_out + 4), (std::vector<uint8_t>{0xFF, 0x7F, 0x00, 0x00}));
}

}  // namespace
