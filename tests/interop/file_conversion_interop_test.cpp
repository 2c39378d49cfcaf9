// convert_file between every pair of formats, resized on the way: Pillow
// decodes each target to the source picture as our reader and resize give it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bitmap.h"
#include "core/bitmap_geometry.h"
#include "core/errors.h"
#include "core/file_format.h"
#include "core/storage.h"
#include "formats/bmp/bmp.h"
#include "formats/file_conversion.h"
#include "formats/gif/gif.h"
#include "formats/pcx/pcx.h"
#include "formats/reader_contract.h"
#include "formats/tga/tga.h"
#include "formats/tiff/tiff_reader.h"
#include "tests/support/indexed_records.h"
#include "tests/support/peer_tools.h"
#include "tests/support/scratch_dir.h"

namespace {

// Converts pictures between the formats in one table and checks that the pixels Pillow reads from
// the target equal ours exactly. A table row serves both roles: its extension and Pillow name make
// the source file, its code goes to convert_file, and its load function builds the expected
// picture. That expectation comes from the source through our reader and resize, so a difference
// points at the conversion or the target's writer.
struct Format {
  int code;
  const char* extension;
  const char* pillow_format;
  // False makes the loop skip this format as a target at 24 bits. It still serves as a source
  // then: an RGB picture saved as GIF is converted at 24 bits to the others.
  bool holds_24_bits;
  ErrorCode (*load)(const char*, BitMap&, int, StorePrefs, int, int);
};

const Format kFormats[] = {
    {FMT_PCX, "pcx", "PCX", true, pcx_load},  {FMT_GIF, "gif", "GIF", false, gif_load},
    {FMT_TIF, "tif", "TIFF", true, tif_load}, {FMT_TGA, "tga", "TGA", true, tga_load},
    {FMT_BMP, "bmp", "BMP", true, bmp_load},
};
// A target only: FMT_BMP reads both kinds.
const Format kOs2Bmp = {FMT_BMP_OS2, "bmp", "BMP", true, bmp_load};

// What the source should become: our load, resized like convert_file does.
bool expected_picture(const Format& f, const std::string& path, int width, int height, peers::Rgb* out) {
  BitMap bm;
  if (f.load(path.c_str(), bm, LOAD_TO_BITMAP, STORE_ANY, 0, 0) != ERR_OK) return false;
  // A width of 0 keeps the source's size, to match the {0, 0} pair passed to convert_file; the
  // height is then not looked at.
  bool ok = width == 0 || bitmap_resize_in_place(bm, width, height) == ERR_OK;
  if (ok) *out = record_picture(bm);
  // Reached also when the resize failed, so the loaded bitmap is freed on both outcomes, after the
  // picture has been taken from it.
  bitmap_free(bm);
  return ok;
}

TEST(FileConversionInterop, EveryPairResizedOnTheWay) {
  ScratchDir dir;
  const std::string ppm = dir.file("in.ppm");
  ASSERT_TRUE(peers::write_ppm(ppm, peers::test_picture(121, 83)));
  int checked = 0;
  for (const char* mode : {"P", "RGB"}) {
    for (const Format& s : kFormats) {
      const std::string source = dir.file(std::string("source_") + mode + "." + s.extension);
      ASSERT_TRUE(peers::python("from PIL import Image\nIm = Image.open('" + ppm + "').convert('RGB')\n" +
                                (std::string(mode) == "P" ? "Im = Im.quantize(200)\n" : "") + "Im.save('" + source +
                                "', format='" + s.pillow_format + "')\n"));
      std::vector<Format> targets(std::begin(kFormats), std::end(kFormats));
      targets.push_back(kOs2Bmp);
      for (const Format& t : targets) {
        const int bits = std::string(mode) == "P" ? 8 : 24;
        if (bits == 24 && !t.holds_24_bits) continue;
        for (auto [w, h] : {std::pair{0, 0}, std::pair{60, 97}}) {
          SCOPED_TRACE(std::string(mode) + " " + s.extension + " -> " + std::to_string(t.code) + " " +
                       std::to_string(w));
          // These names repeat from pass to pass; the asserts on convert_file and Pillow end the
          // test before an older file could be compared.
          const std::string target = dir.file(std::string("target.") + t.extension), back = dir.file("back.ppm");
          ASSERT_EQ(convert_file(source.c_str(), s.code, target.c_str(), t.code, w, h, bits), ERR_OK);
          peers::Rgb want, got;
          ASSERT_TRUE(expected_picture(s, source, w, h, &want));
          ASSERT_TRUE(peers::python("from PIL import Image\nImage.open('" + target + "').convert('RGB').save('" + back +
                                    "')\n"));
          ASSERT_TRUE(peers::read_pnm(back, &got));
          EXPECT_EQ(got.width, want.width);
          EXPECT_EQ(got.height, want.height);
          EXPECT_TRUE(got.pixels == want.pixels);
          ++checked;
        }
      }
    }
  }
  // Guards against loops that skip everything and pass with nothing compared. Five sources give 60
  // checks at 8 bits (six targets, two sizes) and 50 at 24 bits.
  EXPECT_GT(checked, 0);
}

}  // namespace
