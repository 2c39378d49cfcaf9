/*
 * Runs hand-made RLE8 and RLE4 streams through the row decoder and compares each packed row and
 * the closing result. Each case's bytes go to a scratch file, which is read between
 * file_buffer_begin and file_buffer_end. One state from bmp_rle_start is carried through the row
 * calls, so a skip that starts in one row can reach into later ones.
 */
#include "formats/bmp/bmp_rle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/file_io.h"
#include "tests/support/scratch_dir.h"

namespace {

struct Case {
  const char* name;
  int bits, width, rows;
  std::string data;
  std::vector<std::vector<uint8_t>> expected;  // packed rows, file order
  int last_result;
};

TEST(BmpRle, DecodesRowsAsTheFormatDefinesThem) {
  // In the delta case 00 02 01 02 moves one right and two down: after one pixel of row 0 the 5
  // lands in column 2 of row 2.
  const Case cases[] = {
      {"rle8 runs and literal",
       8,
       5,
       2,
       std::string("\x02\x07\x00\x03\x01\x02\x03\x00\x00\x00\x05\x09\x00\x01", 14),
       {{7, 7, 1, 2, 3}, {9, 9, 9, 9, 9}},
       ERR_OK},
      {"rle8 delta skips pixels and rows",
       8,
       3,
       3,
       std::string("\x01\x04\x00\x02\x01\x02\x01\x05\x00\x01", 10),
       {{4, 0, 0}, {0, 0, 0}, {0, 0, 5}},
       ERR_OK},
      {"rle8 end of bitmap leaves rows blank", 8, 2, 2, std::string("\x02\x03\x00\x01", 4), {{3, 3}, {0, 0}}, ERR_OK},
      {"rle8 run past the row is clipped", 8, 2, 1, std::string("\x09\x03\x00\x01", 4), {{3, 3}}, ERR_OK},
      {"rle4 alternates nibbles", 4, 5, 1, std::string("\x05\x12\x00\x01", 4), {{0x12, 0x12, 0x10}}, ERR_OK},
      {"rle4 literal padded to a word",
       4,
       4,
       2,
       std::string("\x00\x03\xAB\xC0\x00\x00\x02\x44\x00\x01", 10),
       {{0xAB, 0xC0}, {0x44, 0x00}},
       ERR_OK},
      {"data ends early", 8, 4, 1, std::string("\x02\x01", 2), {{1, 1, 0, 0}}, ERR_READ},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    int h = file_open(dir.write("f", c.data), FILE_READ_ONLY, FILE_PERM_READ);
    file_buffer_begin();
    BmpRleState state = bmp_rle_start(c.bits, c.width);
    int result = ERR_OK;
    for (int r = 0; r < c.rows && result == ERR_OK; ++r) {
      // Bits are rounded up to whole bytes: 5 pixels of 4 bits give (20 + 7) / 8 = 3. The 0xEE
      // fill proves that blank pixels are written as 0 by the decoder.
      std::vector<uint8_t> row((c.width * c.bits + 7) / 8, 0xEE);
      result = bmp_rle_decode_row(state, h, row.data());
      EXPECT_EQ(row, c.expected[r]) << c.name << " row " << r;
    }
    EXPECT_EQ(result, c.last_result) << c.name;
    file_buffer_end();
    file_close(h);
  }
}

}  // namespace
