// Strips coded by libtiff (through Pillow) decode to the picture Pillow holds;
// rows our encoder codes decode in libtiff to the rows we gave it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "core/file_io.h"
#include "core/tiff_directory.h"
#include "formats/tiff/fax_codec.h"
#include "tests/formats/tiff/tiff_file_builder.h"
#include "tests/support/file_bytes.h"
#include "tests/support/peer_tools.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST(FaxInterop, PillowCcittStripsDecodeToThePicture) {
  ScratchDir dir;
  const std::string tif = dir.file("fax.tif"), pbm = dir.file("fax.pbm");
  ASSERT_TRUE(
      peers::python("from PIL import Image\n"
                    "w, h = 1811, 37\n"
                    "im = Image.new('1', (w, h), 1)\n"
                    "for y in range(h):\n"
                    "    for x in range(w):\n"
                    "        if (x * x + y * 7) % 97 < 40 or (y == 3 and x > 9) or x > 1790: im.putpixel((x, y), 0)\n"
                    "im.save('" +
                    tif +
                    "', compression='tiff_ccitt')\n"
                    "im.save('" +
                    pbm + "')\n"));
  // libtiff codes the stored bits as they are: 1 bits as black runs. Pillow stores the picture
  // min-is-black (1 = white) and PBM 1 = black, so the decoded bits are the PBM's inverted.
  std::vector<uint8_t> pbm_bytes = file_bytes(pbm);
  const std::string header = "P4\n1811 37\n";
  ASSERT_EQ(std::string(pbm_bytes.begin(), pbm_bytes.begin() + header.size()), header);
  std::vector<uint8_t> expected(pbm_bytes.begin() + header.size(), pbm_bytes.end());
  const size_t line = (1811 + 7) / 8;
  for (size_t i = 0; i < expected.size(); ++i) {
    expected[i] = static_cast<uint8_t>(~expected[i]);
    if (i % line == line - 1) expected[i] &= 0xE0;  // 3 pixels in the last byte, padding 0
  }

  int handle = file_open(tif, FILE_READ_ONLY, FILE_PERM_READ);
  ASSERT_GT(handle, 0);
  TiffHeader th{};
  TiffIfdInfo ifd{};
  ASSERT_TRUE(tif_read_header(handle, &th));
  ASSERT_TRUE(tif_read_ifd(handle, &th, &ifd));
  ASSERT_EQ(ifd.compression, 2);
  const uint16_t bytes_per_line = static_cast<uint16_t>((ifd.width + 7) / 8);
  std::vector<uint8_t> decoded(size_t{bytes_per_line} * ifd.height);
  FaxDecoder d{};
  ASSERT_EQ(fax_decoder_init(&d), ERR_OK);
  int rows_per_strip = ifd.rows_per_strip < 0 ? ifd.height : ifd.rows_per_strip;
  for (int s = 0, row = 0; s < ifd.strip_count; ++s, row += rows_per_strip) {
    std::vector<uint8_t> strip(ifd.strip_byte_counts[s]);
    const auto at = static_cast<int32_t>(ifd.strip_offsets[s]);
    ASSERT_EQ(file_seek(handle, at, FILE_SEEK_START), at);
    ASSERT_EQ(file_read(handle, strip.data(), static_cast<uint16_t>(strip.size())), strip.size());
    d.input = strip.data();
    d.input_length = static_cast<uint32_t>(strip.size());
    d.output = decoded.data() + size_t{bytes_per_line} * row;
    d.bytes_per_line = bytes_per_line;
    d.width = ifd.width;
    ASSERT_TRUE(fax_decode_lines(&d, std::min<int>(rows_per_strip, ifd.height - row))) << "strip " << s;
  }
  fax_decoder_free(&d);
  tif_free_strip_tables(&ifd);
  file_close(handle);
  EXPECT_EQ(decoded, expected);
}

using Rows = std::vector<std::vector<uint8_t>>;

// A bilevel row, 1 bits black, from the positions where its colour changes (white first).
std::vector<uint8_t> row_from_changes(uint32_t width, const std::vector<uint32_t>& changes) {
  std::vector<uint8_t> row((width + 7) / 8, 0);
  for (size_t i = 0; i + 1 <= changes.size(); i += 2) {
    const uint32_t end = i + 1 < changes.size() ? changes[i + 1] : width;
    for (uint32_t x = changes[i]; x < end; ++x) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
  return row;
}

// Our coded strip in a WhiteIsZero file of the given compression, decoded by
// tifftopnm into PBM rows (1 bits black).
Rows libtiff_decode(const std::vector<uint8_t>& strip, uint32_t width, uint32_t height, uint32_t compression) {
  ScratchDir dir;
  auto b = TiffFileBuilder::image(width, height, 1, 0);
  b.short_tag(259, compression).short_tag(278, height);
  b.strips = {strip};
  const std::string tif = dir.write("ours.tif", b.build()), pbm = dir.file("ours.pbm");
  Rows rows;
  if (!peers::run("tifftopnm " + tif + " > " + pbm)) return rows;
  const std::vector<uint8_t> bytes = file_bytes(pbm);
  const std::string header = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
  const size_t line = (width + 7) / 8;
  if (bytes.size() != header.size() + line * height || !std::equal(header.begin(), header.end(), bytes.begin()))
    return rows;
  for (uint32_t y = 0; y < height; ++y) {
    const auto at = bytes.begin() + static_cast<std::ptrdiff_t>(header.size() + line * y);
    rows.emplace_back(at, at + static_cast<std::ptrdiff_t>(line));
  }
  return rows;
}

// Every run length of both colours, make-up and extended codes included:
// row k is k white pixels, then black to the end.
TEST(FaxInterop, EveryRunOurEncoderCodesDecodesInLibtiff) {
  const uint32_t width = 2700;
  Rows rows;
  for (uint32_t k = 0; k <= width; ++k) rows.push_back(row_from_changes(width, {k}));
  FaxEncoder e{};
  fax_encoder_init(&e, width, 0);
  for (const auto& row : rows) {
    fax_encode_line_1d(&e, row.data(), width);
    fax_flush_bits(&e);  // each modified Huffman row starts on a byte boundary
  }
  const std::vector<uint8_t> strip = e.output;
  fax_encoder_end(&e);
  const Rows decoded = libtiff_decode(strip, width, static_cast<uint32_t>(rows.size()), 2);
  ASSERT_EQ(decoded.size(), rows.size());
  for (size_t k = 0; k < rows.size(); ++k) ASSERT_EQ(decoded[k], rows[k]) << "white run " << k;
}

// Two-dimensional rows, each against the one above (the first against white),
// with no padding: a T.6 strip once the end-of-block code closes it.
TEST(FaxInterop, TwoDimensionalRowsDecodeInLibtiffAsGroupFour) {
  const uint32_t width = 3000, height = 300;
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  Rows rows;
  std::vector<uint32_t> changes;
  for (uint32_t y = 0; y < height; ++y) {
    std::set<uint32_t> moved;
    if (y % 50 == 0) {
      // New rows of random runs, long ones (past 2560) among them.
      for (uint32_t x = next(5); x < width; x += 1 + next(y % 100 == 0 ? 3000 : 200)) moved.insert(x);
    } else {
      // The row above with its edges moved by -5..5 (vertical and horizontal modes);
      // a pair dropped leaves a reference run the coding row passes.
      for (size_t i = 0; i < changes.size(); ++i) {
        if (next(20) == 0) {
          ++i;
          continue;
        }
        const int32_t x = static_cast<int32_t>(changes[i]) + static_cast<int32_t>(next(11)) - 5;
        if (x >= 0 && x < static_cast<int32_t>(width)) moved.insert(static_cast<uint32_t>(x));
      }
      if (next(4) == 0) {
        const uint32_t x = next(width - 10);
        moved.insert(x);
        moved.insert(x + 1 + next(8));
      }
    }
    changes.assign(moved.begin(), moved.end());
    rows.push_back(row_from_changes(width, changes));
  }
  FaxEncoder e{};
  fax_encoder_init(&e, width, 0);
  std::vector<uint8_t> reference((width + 7) / 8, 0);
  for (const auto& row : rows) {
    fax_encode_line_2d(&e, row.data(), reference.data(), width);
    reference = row;
  }
  fax_put_bits(&e, 1, 12);  // EOFB: two end-of-line codes
  fax_put_bits(&e, 1, 12);
  fax_flush_bits(&e);
  const std::vector<uint8_t> strip = e.output;
  fax_encoder_end(&e);
  const Rows decoded = libtiff_decode(strip, width, height, 4);
  ASSERT_EQ(decoded.size(), rows.size());
  for (size_t y = 0; y < rows.size(); ++y) ASSERT_EQ(decoded[y], rows[y]) << "row " << y;
}

}  // namespace
