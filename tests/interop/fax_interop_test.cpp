// Strips coded by libtiff (through Pillow) decode to the picture Pillow holds.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "core/file_io.h"
#include "core/tiff_directory.h"
#include "formats/fax_codec.h"
#include "tests/support/peer_tools.h"
#include "tests/support/scratch_dir.h"

namespace {

std::vector<uint8_t> read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(FaxInterop, PillowCcittStripsDecodeToThePicture) {
  ScratchDir dir;
  const std::string tif = dir.file("fax.tif"), pbm = dir.file("fax.pbm");
  ASSERT_TRUE(peers::python(
      "from PIL import Image\n"
      "w, h = 1811, 37\n"
      "im = Image.new('1', (w, h), 1)\n"
      "for y in range(h):\n"
      "    for x in range(w):\n"
      "        if (x * x + y * 7) % 97 < 40 or (y == 3 and x > 9) or x > 1790: im.putpixel((x, y), 0)\n"
      "im.save('" + tif + "', compression='tiff_ccitt')\n"
      "im.save('" + pbm + "')\n"));
  // libtiff codes the stored bits as they are: 1 bits as black runs. Pillow stores the picture
  // min-is-black (1 = white) and PBM 1 = black, so the decoded bits are the PBM's inverted.
  std::vector<uint8_t> pbm_bytes = read_all(pbm);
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
  ASSERT_EQ(tif_read_header(handle, &th), 1);
  ASSERT_EQ(tif_read_ifd(handle, &th, &ifd), 1);
  ASSERT_EQ(ifd.compression, 2);
  const uint16_t bytes_per_line = (ifd.width + 7) / 8;
  std::vector<uint8_t> decoded(size_t{bytes_per_line} * ifd.height);
  FaxDecoder d{};
  ASSERT_EQ(fax_decoder_init(&d), 1);
  int rows_per_strip = ifd.rows_per_strip < 0 ? ifd.height : ifd.rows_per_strip;
  for (int s = 0, row = 0; s < ifd.strip_count; ++s, row += rows_per_strip) {
    std::vector<uint8_t> strip(ifd.strip_byte_counts[s]);
    file_seek(handle, static_cast<int32_t>(ifd.strip_offsets[s]), FILE_SEEK_START);
    ASSERT_EQ(file_read(handle, strip.data(), static_cast<uint16_t>(strip.size())), strip.size());
    d.input = strip.data();
    d.input_length = static_cast<uint32_t>(strip.size());
    d.output = decoded.data() + size_t{bytes_per_line} * row;
    d.bytes_per_line = bytes_per_line;
    d.width = ifd.width;
    ASSERT_EQ(fax_decode_lines(&d, std::min<int>(rows_per_strip, ifd.height - row)), 1) << "strip " << s;
  }
  fax_decoder_free(&d);
  tif_free_strip_tables(&ifd);
  file_close(handle);
  EXPECT_EQ(decoded, expected);
}

}  // namespace
