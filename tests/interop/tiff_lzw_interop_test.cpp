// LZW strips written by libtiff and Pillow decode to the picture they hold.
#include <gtest/gtest.h>

#include <vector>

#include "core/file_io.h"
#include "core/tiff_directory.h"
#include "formats/tiff/tiff_lzw.h"
#include "formats/tiff/tiff_predictor.h"
#include "tests/support/peer_tools.h"
#include "tests/support/scratch_dir.h"

namespace {

// Decodes every strip of an 8-bit-per-sample LZW file into one run of rows.
std::vector<uint8_t> decode_file(const std::string& path, int* width, int* height) {
  // If the file, its header or its directory cannot be read, this comes back empty with width and
  // height untouched. The caller starts both at zero, so its size checks then fail.
  std::vector<uint8_t> pixels;
  int handle = file_open(path, FILE_READ_ONLY, FILE_PERM_READ);
  TiffHeader th{};
  TiffIfdInfo ifd{};
  if (handle < 0 || !tif_read_header(handle, &th) || !tif_read_ifd(handle, &th, &ifd)) return pixels;
  *width = ifd.width;
  *height = ifd.height;
  // This holds for whole-byte pixels only: 301 pixels of 24 bits make a line of 903 bytes.
  const uint32_t line = ifd.width * (ifd.bits_per_pixel / 8);
  // A missing or oversized rows-per-strip value means one strip holds the whole picture, so the
  // count is held to the height.
  const int rows = ifd.rows_per_strip < 1 || ifd.rows_per_strip > ifd.height ? ifd.height : ifd.rows_per_strip;
  LzwStringEntry* table;
  uint16_t* codes;
  uint32_t capacity;
  EXPECT_EQ(ifd.compression, 5);
  // The tables are sized for a full strip and used again for each one.
  EXPECT_TRUE(tif_lzw_alloc(rows * line, &table, &codes, &capacity));
  std::vector<uint8_t> out(rows * line), row(line);
  // At 16 rows a strip, 203 rows take 13 strips, and the last starts at row 192 with only 11 rows
  // of picture.
  for (int s = 0, done = 0; s < ifd.strip_count && done < ifd.height; ++s, done += rows) {
    std::vector<uint8_t> strip(ifd.strip_byte_counts[s]);
    const auto at = static_cast<int32_t>(ifd.strip_offsets[s]);
    EXPECT_EQ(file_seek(handle, at, FILE_SEEK_START), at);
    // The read length is a 16-bit value, so a large strip is fetched in pieces: 100000 bytes take
    // three of 32768 and one of 1696.
    for (size_t got = 0; got < strip.size();) {
      uint16_t piece = static_cast<uint16_t>(std::min<size_t>(strip.size() - got, 32768));
      got += file_read(handle, strip.data() + got, piece);
    }
    // The buffer is shared by all strips, so it is cleared to keep a short strip from showing rows
    // of the one before.
    std::fill(out.begin(), out.end(), 0);
    EXPECT_EQ(tif_lzw_decode_strip(strip.data(), static_cast<uint32_t>(strip.size()), table, codes, capacity,
                                   static_cast<uint32_t>(out.size()), out.data()),
              1)
        << path << " strip " << s;
    // Stops at the picture's height, so the unused tail of a short last strip is not added.
    for (int r = 0; r < rows && done + r < ifd.height; ++r) {
      const uint8_t* src = out.data() + r * line;
      // Predictor 2 stores each sample as the difference from the pixel to its left. The sums
      // start afresh on each row, so rows are undone one at a time, in steps of three bytes for
      // RGB.
      if (ifd.predictor == 2) {
        if (ifd.bits_per_pixel == 24) tif_unpredict_rgb(ifd.width, src, row.data());
        else tif_unpredict_bytes(ifd.width, src, row.data());
        src = row.data();
      }
      pixels.insert(pixels.end(), src, src + line);
    }
  }
  tif_lzw_free(table, codes);
  // The strip offset and count tables belong to the directory record and are released apart from
  // the LZW tables.
  tif_free_strip_tables(&ifd);
  file_close(handle);
  return pixels;
}

TEST(TiffLzwInterop, PeerStripsDecodeExactly) {
  ScratchDir dir;
  const peers::Rgb picture = peers::test_picture(301, 203);
  const std::string ppm = dir.file("in.ppm"), raw = dir.file("raw.tif");
  ASSERT_TRUE(peers::write_ppm(ppm, picture));
  ASSERT_TRUE(peers::run(std::string(peers::kConvert) + " " + ppm + " -compress None " + raw));
  // Between them the makers cover plain and differenced samples, strips of one row, of 16 and of a
  // large size, and big-endian files.
  const std::pair<const char*, std::string> makers[] = {
      {"tiffcp lzw", "tiffcp -c lzw " + raw + " {out}"},
      {"tiffcp lzw predictor", "tiffcp -c lzw:2 " + raw + " {out}"},
      {"tiffcp lzw one row a strip", "tiffcp -c lzw -r 1 " + raw + " {out}"},
      {"tiffcp lzw big-endian 16 rows", "tiffcp -B -c lzw -r 16 " + raw + " {out}"},
      {"pillow one large strip", std::string(peers::kPython) + " -c \"from PIL import Image; Image.open('" + ppm +
                                     "').save('{out}', compression='tiff_lzw')\""},
  };
  int n = 0;
  for (const auto& [name, command] : makers) {
    std::string out = dir.file("lzw" + std::to_string(n++) + ".tif");
    std::string cmd = command;
    cmd.replace(cmd.find("{out}"), 5, out);
    ASSERT_TRUE(peers::run(cmd)) << name;
    int w = 0, h = 0;
    std::vector<uint8_t> pixels = decode_file(out, &w, &h);
    EXPECT_EQ(w, picture.width) << name;
    EXPECT_EQ(h, picture.height) << name;
    // LZW loses nothing, so the rows must equal the generated picture itself and no second decoder
    // is needed.
    EXPECT_TRUE(pixels == picture.pixels) << name;
  }
}

}  // namespace
