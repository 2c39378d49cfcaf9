// Our TIFF files pass libtiff's tools without errors and read back exactly
// through tifftopnm and Pillow.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/bitmap.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/storage.h"
#include "formats/tiff/tiff_writer.h"
#include "tests/support/peer_tools.h"
#include "tests/support/scratch_dir.h"

namespace {

// Records with known pixels are saved as TIFF, checked for complaints by tiffinfo and tiffdump,
// and decoded again by tifftopnm and Pillow. make_record builds each record together with the RGB
// picture it should show, and expect_close compares a peer's decode with that picture. A second
// test takes the row writer's path, from open through rows and commit to close, without a BitMap.
struct Written {
  const char* name;
  int bpp;  // the record's and the file's depth
  bool grey;
};

// A record of the depth with a known picture; expected gets its R, G, B.
void make_record(BitMap& bm, const Written& w, int width, int height, peers::Rgb* expected) {
  bitmap_init(bm, width, height, w.bpp);
  ASSERT_EQ(bitmap_allocate(bm, STORE_ANY), ERR_OK);
  for (int i = 0; i < 256; ++i) {
    uint8_t* p = bm.Palette.data() + 3 * i;
    if (w.grey) p[0] = p[1] = p[2] = static_cast<uint8_t>(i);
    else if (w.bpp == 1) p[0] = p[1] = p[2] = i == 0 ? 255 : 0;  // 0 white, 1 black
    else {
      // The values wrap at 256: entry 40 is 24, 215, 13. Green differs for every index, so no two
      // entries share a colour and a wrong index shows up.
      p[0] = static_cast<uint8_t>(i * 7);
      p[1] = static_cast<uint8_t>(255 - i);
      p[2] = static_cast<uint8_t>(i * 13 + 5);
    }
  }
  const peers::Rgb picture = peers::test_picture(width, height);
  *expected = picture;
  std::vector<uint8_t> row(bm.BytesPerLine);
  for (int y = 0; y < height; ++y) {
    // Bilevel pixels are ORed into the row, so bits of the row before must be cleared.
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < width; ++x) {
      const uint8_t* c = &picture.pixels[3 * (size_t(y) * width + x)];
      uint8_t* e = &expected->pixels[3 * (size_t(y) * width + x)];
      if (w.bpp == 24) {
        std::copy(c, c + 3, row.begin() + 3 * x);
        // At 24 bits expected already holds these pixels, copied from the picture.
        continue;
      }
      // The bilevel index is 1 where red plus blue divides by 3, so 10 and 20 give black. It is
      // stored highest bit first: pixel 10 goes to byte 1 as 0x20.
      uint8_t index = w.bpp == 1 ? (c[0] + c[2]) % 3 == 0 : static_cast<uint8_t>(c[0] ^ c[1]);
      if (w.bpp == 1) row[x / 8] |= static_cast<uint8_t>(index << (7 - x % 8));
      else row[x] = index;
      // An indexed record shows its palette's colours, not the picture's, so expected is
      // overwritten with the entry.
      std::copy(bm.Palette.begin() + 3 * index, bm.Palette.begin() + 3 * index + 3, e);
    }
    ASSERT_EQ(bitmap_put_row(bm, row.data(), y, bm.BytesPerLine), bm.BytesPerLine);
  }
}

void expect_close(const peers::Rgb& got, const peers::Rgb& want, int tolerance, const std::string& who) {
  // Equal sizes are required first because the loop indexes got by the length of want.
  ASSERT_EQ(got.width, want.width) << who;
  ASSERT_EQ(got.height, want.height) << who;
  size_t bad = 0;
  for (size_t i = 0; i < want.pixels.size(); ++i) bad += std::abs(got.pixels[i] - want.pixels[i]) > tolerance;
  EXPECT_EQ(bad, 0u) << who;
}

TEST(TiffWriterInterop, ToolsReadOurFilesExactly) {
  ScratchDir dir;
  const Written kinds[] = {{"bilevel", 1, false}, {"grey", 8, true}, {"palette", 8, false}, {"rgb", 24, false}};
  for (const Written& w : kinds) {
    SCOPED_TRACE(w.name);
    BitMap bm;
    peers::Rgb expected;
    make_record(bm, w, 203, 97, &expected);
    const std::string tif = dir.file(std::string(w.name) + ".tif"), ppm = dir.file(std::string(w.name) + ".ppm"),
                      pil = dir.file(std::string(w.name) + "_pil.ppm");
    ASSERT_EQ(tif_save(tif.c_str(), bm, w.bpp), ERR_OK);
    bitmap_free(bm);
    // Warnings (about the entries' order) are allowed, errors are not.
    EXPECT_TRUE(peers::run("out=$(tiffinfo " + tif + " 2>&1) && ! echo \"$out\" | grep -qi error"));
    // The assignment passes on the tool's exit status, so the check fails when tiffdump fails as
    // well as when its output mentions an error in any letter case.
    EXPECT_TRUE(peers::run("out=$(tiffdump " + tif + " 2>&1) && ! echo \"$out\" | grep -qi error"));
    // Depending on the file tifftopnm writes PBM, PGM or PPM; the two filters bring them all to
    // PPM with samples up to 255.
    ASSERT_TRUE(peers::run("tifftopnm " + tif + " 2>/dev/null | ppmtoppm | pamdepth 255 > " + ppm));
    ASSERT_TRUE(peers::python("from PIL import Image\nImage.open('" + tif + "').convert('RGB').save('" + pil + "')\n"));
    peers::Rgb by_netpbm, by_pillow;
    ASSERT_TRUE(peers::read_pnm(ppm, &by_netpbm));
    ASSERT_TRUE(peers::read_pnm(pil, &by_pillow));
    // libtiff scales 16-bit colour-map values to 8 bits with rounding.
    expect_close(by_netpbm, expected, w.bpp == 8 && !w.grey ? 1 : 0, "tifftopnm");
    expect_close(by_pillow, expected, 0, "Pillow");
  }
}

TEST(TiffWriterInterop, RowWriterFileReadsBack) {
  ScratchDir dir;
  const peers::Rgb picture = peers::test_picture(1500, 23);  // 4500-byte rows, one per strip
  const std::string tif = dir.file("rows.tif"), ppm = dir.file("rows.ppm");
  const int handle = tif_writer_open(tif.c_str(), picture.width, picture.height, 24, nullptr, 1);
  ASSERT_GT(handle, 0);
  ASSERT_EQ(tif_writer_write_rows(handle, picture.pixels.data(), picture.height, 24), ERR_OK);
  // The commit comes after the last row and before the close, while the handle is still open.
  ASSERT_TRUE(file_commit(handle));
  tif_writer_close(handle);
  ASSERT_TRUE(peers::run("tifftopnm " + tif + " 2>/dev/null > " + ppm));
  peers::Rgb back;
  ASSERT_TRUE(peers::read_pnm(ppm, &back));
  expect_close(back, picture, 0, "tifftopnm");
}

}  // namespace
