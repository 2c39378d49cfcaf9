// TGA files both ways against Debian's tools: files they make, read by our
// reader and compared with Pillow's decode; files we write, read by
// ImageMagick's identify, netpbm's tgatoppm and Pillow. Pillow's grey and
// alpha files load as their grey channel on every road.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "core/errors.h"
#include "core/fileinfo.h"
#include "core/optimize.h"
#include "core/storage.h"
#include "formats/compress_source.h"
#include "formats/reader_contract.h"
#include "formats/tga/tga.h"
#include "formats/tga/tga_writer.h"
#include "tests/core/machine_fixture.h"
#include "tests/support/corpus.h"
#include "tests/support/peer_tools.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/started_machine.h"

namespace {

class TgaInterop : public StartedMachine {};

// Replaces each key wherever it occurs, {in} before {out}. The search starts again from the front
// after each replacement, so a value must not contain its own key or the loop would not end.
std::string fill(std::string command, const std::string& in, const std::string& out) {
  for (auto [key, value] : {std::pair{std::string("{in}"), in}, {std::string("{out}"), out}}) {
    for (size_t at; (at = command.find(key)) != std::string::npos;) command.replace(at, key.size(), value);
  }
  return command;
}

// Pillow's own decode of any file as RGB, top line first.
bool pillow_decode(const std::string& path, peers::Rgb* image) {
  // Each call reuses this one scratch name, so the result has to be read back before the next
  // decode, as happens just below.
  const std::string ppm = process_scratch_file("pillow_decode.ppm");  // never beside the source
  if (!peers::python("from PIL import Image\nImage.open('" + path + "').convert('RGB').save('" + ppm + "', 'PPM')\n"))
    return false;
  return peers::read_pnm(ppm, image);
}

// Widens a 5-bit field to 8 bits, rounding down: 0 gives 0, 16 gives 131 (4080 / 31) and 31 gives
// 255.
uint8_t field_to_8(unsigned v) { return static_cast<uint8_t>(v * 255 / 31); }

// Our record as RGB, top line first; the right-to-left bit, which the
// library carries and never acts on, is applied here as the peers do.
peers::Rgb to_rgb(BitMap& bm) {
  peers::Rgb out{bm.Width, bm.Height, std::vector<uint8_t>(size_t(bm.Width) * bm.Height * 3)};
  std::vector<uint8_t> row(bm.BytesPerLine);
  for (int y = 0; y < bm.Height; ++y) {
    int stored = (bm.Origin & 2) ? y : bm.Height - 1 - y;
    EXPECT_EQ(bitmap_get_row(bm, row.data(), stored, bm.BytesPerLine), bm.BytesPerLine);
    for (int x = 0; x < bm.Width; ++x) {
      // With origin bit 1 set the first stored pixel belongs at the right edge: at width 37, x = 0
      // goes to column 36.
      int column = (bm.Origin & 1) ? bm.Width - 1 - x : x;
      uint8_t* o = &out.pixels[(size_t(y) * bm.Width + column) * 3];
      // Grey records take this branch too, so their palette must hold the grey levels for the
      // comparison to succeed.
      if (bm.BitsPerPixel == 8) {
        std::copy_n(&bm.Palette[3 * row[x]], 3, o);
      } else if (bm.BitsPerPixel == 16) {
        // The low byte comes first, with red in bits 10 to 14, green in 5 to 9 and blue in 0 to 4.
        // The top bit is ignored, so 0x7C00 and 0xFC00 both give pure red, 255, 0, 0.
        unsigned w = row[2 * x] | row[2 * x + 1] << 8;
        o[0] = field_to_8((w >> 10) & 31);
        o[1] = field_to_8((w >> 5) & 31);
        o[2] = field_to_8(w & 31);
      } else {
        // Pixels of 24 and 32 bits are stored as B, G, R. The step of three or four bytes passes
        // over the fourth byte of a 32-bit pixel, which is not compared.
        const uint8_t* p = &row[x * (bm.BitsPerPixel / 8)];
        o[0] = p[2];
        o[1] = p[1];
        o[2] = p[0];
      }
    }
  }
  return out;
}

// Index of the first differing byte, or -1.
long first_difference(const peers::Rgb& a, const peers::Rgb& b) {
  // Pictures of different size count as differing at byte 0. Checking this first also keeps the
  // walk below from running past the end of the second picture.
  if (a.width != b.width || a.height != b.height) return 0;
  auto m = std::mismatch(a.pixels.begin(), a.pixels.end(), b.pixels.begin());
  return m.first == a.pixels.end() ? -1 : m.first - a.pixels.begin();
}

// Byte 2 of a TGA header is its image type. A file that cannot be opened or is shorter than three
// bytes gives 0, which no caller takes for a grey or packed type.
int image_type(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  uint8_t header[3] = {};
  if (f != nullptr) {
    if (std::fread(header, 1, 3, f) != 3) header[2] = 0;
    std::fclose(f);
  }
  return header[2];
}

// bpp and origin are what our reader must report for the file. The origin is only the top-first
// bit, 2 or 0, as the left-right bit is masked off before the check.
struct Fixture {
  const char* name;
  std::string command;  // {in} is the picture as PPM, {out} the TGA to make
  int bpp;
  uint8_t origin;
};

// Pillow's decode of the finished TGA is the reference, not the PPM it was made from, because the
// palette and grey commands change the colours on the way.
TEST_F(TgaInterop, ToolMadeFilesReadPixelExact) {
  const std::string im = peers::kConvert;
  const std::string py = std::string(peers::kPython) + " -c \"from PIL import Image; im=Image.open('{in}'); ";
  const Fixture fixtures[] = {
      {"imagemagick raw", im + " {in} tga:{out}", 24, 0},
      {"imagemagick rle", im + " {in} -compress RLE tga:{out}", 24, 0},
      {"imagemagick palette", im + " {in} -type Palette tga:{out}", 8, 0},
      {"imagemagick grey", im + " {in} -type Grayscale tga:{out}", 8, 0},
      {"imagemagick 32", im + " {in} -alpha opaque -type TrueColorAlpha tga:{out}", 32, 0},
      {"netpbm raw", "pamtotga -norle {in} > {out}", 24, 0},
      {"netpbm rle", "pamtotga {in} > {out}", 24, 0},
      {"netpbm palette", "pnmquant 200 {in} 2>/dev/null | pamtotga -cmap > {out}", 8, 0},
      {"netpbm grey", "ppmtopgm {in} | pamtotga -mono > {out}", 8, 0},
      {"pillow raw", py + "im.save('{out}', 'TGA')\"", 24, 0},
      {"pillow rle top", py + "im.save('{out}', 'TGA', compression='tga_rle', orientation=1)\"", 24, 2},
      {"pillow top", py + "im.save('{out}', 'TGA', orientation=1)\"", 24, 2},
      {"pillow rgba rle", py + "im.convert('RGBA').save('{out}', 'TGA', compression='tga_rle')\"", 32, 0},
      {"pillow palette", py + "im.quantize(256).save('{out}', 'TGA')\"", 8, 0},
      {"pillow palette rle top", py + "im.quantize(100).save('{out}', 'TGA', compression='tga_rle', orientation=1)\"",
       8, 2},
      {"pillow grey", py + "im.convert('L').save('{out}', 'TGA')\"", 8, 0},
      {"pillow grey rle", py + "im.convert('L').save('{out}', 'TGA', compression='tga_rle')\"", 8, 0},
  };
  ScratchDir dir;
  const std::string in = dir.file("in.ppm");
  // The odd width makes a 24-bit row 111 bytes long, and the unequal sides would show up swapped
  // dimensions.
  ASSERT_TRUE(peers::write_ppm(in, peers::test_picture(37, 23)));
  int n = 0;
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    std::string out = dir.file("fixture" + std::to_string(n++) + ".tga");
    ASSERT_TRUE(peers::run(fill(f.command, in, out)));
    peers::Rgb expected;
    ASSERT_TRUE(pillow_decode(out, &expected));
    for (StorePrefs prefs : {STORE_ANY, STORE_DISK_ONLY, STORE_FILE_BACKED}) {
      // Types 9, 10 and 11 are the run-length forms of 1, 2 and 3, so 9 and above means packed
      // pixels.
      if (prefs == STORE_FILE_BACKED && image_type(out) >= 9) continue;  // packets cannot be read in place
      BitMap bm;
      ASSERT_EQ(tga_load(out.c_str(), bm, LOAD_TO_BITMAP, prefs, 0, 0), ERR_OK);
      EXPECT_EQ(bm.BitsPerPixel, f.bpp);
      EXPECT_EQ(bm.Origin & 2, f.origin);
      // The rows are fetched through bitmap_get_row, so this checks the storage kind as well as
      // the decoder.
      EXPECT_EQ(first_difference(to_rgb(bm), expected), -1);
      // The same file is loaded again for the next storage kind, so each record is released before
      // then.
      bitmap_free(bm);
    }
  }
}

// The tool's decode of our file, by each of the three peers.
struct Reader {
  const char* name;
  std::string command;  // {in} our TGA, {out} a PPM
};

TEST_F(TgaInterop, OurFilesReadRightWayUpByThePeers) {
  ScratchDir dir;
  const peers::Rgb picture = peers::test_picture(37, 23);
  // The picture as a bottom-up B, G, R record, the reader's own layout.
  BitMap bm;
  // The size, depth and layout are all filled in before bitmap_allocate is asked for storage.
  bitmap_init(bm, 37, 23, 24);
  bm.Format = FMT_TGA;
  bm.Origin = ORIGIN_BOTTOM_LEFT;
  bm.ColorOrder = COLOR_ORDER_BGR;
  ASSERT_EQ(bitmap_allocate(bm, STORE_ANY), ERR_OK);
  for (int y = 0; y < 23; ++y) {
    // The row is as long as the record's own line, so any bytes past the 111 of pixels are written
    // as zero.
    std::vector<uint8_t> row(bm.BytesPerLine);
    for (int x = 0; x < 37; ++x)
      for (int k = 0; k < 3; ++k) row[3 * x + k] = picture.pixels[(size_t(y) * 37 + x) * 3 + 2 - k];
    EXPECT_GE(bitmap_put_row(bm, row.data(), 22 - y, bm.BytesPerLine), 0);
  }
  const Reader readers[] = {
      {"tgatoppm", "tgatoppm {in} 2>/dev/null | pnmdepth 255 > {out}"},
      {"pillow", std::string(peers::kPython) +
                     " -c \"from PIL import Image; Image.open('{in}').convert('RGB').save('{out}', 'PPM')\""},
      {"imagemagick", std::string(peers::kConvert) + " {in} -auto-orient -depth 8 ppm:{out}"},
  };
  // One 24-bit record is saved at all four depths, so tga_save does the conversion in each case
  // but 24.
  for (int bits : {8, 16, 24, 32}) {
    std::string ours = dir.file("ours" + std::to_string(bits) + ".tga");
    ASSERT_EQ(tga_save(ours.c_str(), bm, bits), ERR_OK);
    // The -x makes grep match the whole line, so a size such as 137 23 would not pass.
    ASSERT_TRUE(peers::run(std::string(peers::kIdentify) + " -format '%w %h' " + ours + " | grep -qx '37 23'"));
    // What the file holds: the picture, or its 256-colour reduction.
    peers::Rgb expected = picture;
    // The 8-bit file is judged against our own optimize_bitmap result. This tests that the file
    // holds that reduction exactly, not how good the reduction is, and it relies on tga_save
    // choosing the same 256 colours.
    if (bits == 8) {
      BitMap reduced;
      ASSERT_EQ(optimize_bitmap(bm, reduced, 0, 256), ERR_OK);
      expected = to_rgb(reduced);
      bitmap_free(reduced);
    }
    for (const Reader& r : readers) {
      SCOPED_TRACE(std::string(r.name) + " " + std::to_string(bits));
      std::string ppm = ours + "." + r.name + ".ppm";
      ASSERT_TRUE(peers::run(fill(r.command, ours, ppm)));
      peers::Rgb got;
      ASSERT_TRUE(peers::read_pnm(ppm, &got));
      ASSERT_EQ(got.width, 37);
      ASSERT_EQ(got.height, 23);
      for (size_t i = 0; i < got.pixels.size(); ++i) {
        int want = expected.pixels[i];
        if (bits == 16) {
          // A sample of 200 becomes field 25, which scales to 205, so 204 to 206 are accepted. The
          // other depths must match exactly.
          int field = want >> 3;  // the tools scale 5-bit fields with their own rounding
          ASSERT_LE(std::abs(got.pixels[i] - field * 255 / 31), 1) << "byte " << i;
        } else {
          ASSERT_EQ(got.pixels[i], want) << "byte " << i;
        }
      }
    }
  }
  bitmap_free(bm);
}

TEST_F(TgaInterop, CorpusTgaFilesMatchPillowOrFailCleanly) {
  int compared = 0;
  for (const std::string& path : corpus_files()) {
    if (std::filesystem::path(path).extension() != ".tga") continue;
    SCOPED_TRACE(path);
    BitMap bm;
    int result = tga_load(path.c_str(), bm, LOAD_TO_BITMAP, STORE_ANY, 0, 0);
    // A corpus file may be refused, but only as a bad format, a read failure or an unsupported TGA
    // type. Any other code fails the test.
    if (result != ERR_OK) {
      EXPECT_TRUE(result == ERR_BAD_FORMAT || result == ERR_READ || result == ERR_TGA_TYPE) << result;
      continue;
    }
    peers::Rgb expected;
    // A file that we load but Pillow cannot decode has no reference, so it is passed over and not
    // counted.
    if (pillow_decode(path, &expected)) {
      EXPECT_EQ(first_difference(to_rgb(bm), expected), -1);
      ++compared;
    }
    bitmap_free(bm);
  }
  // Without this minimum the test would pass even if nearly every file were refused. It applies
  // only where a corpus is present.
  if (!corpus_files().empty()) { EXPECT_GT(compared, 20); }
}

// Rows the reader variants show, each put at its line of the picture.
peers::Rgb shown;

// Colours come from the palette, so this serves 8-bit records only. The caller must have sized the
// shown picture for the record beforehand, since nothing here makes it grow.
void show(const BitMap& bm, const uint8_t* row, int line_from_top) {
  for (int x = 0; x < bm.Width; ++x)
    std::copy_n(&bm.Palette[3 * row[x]], 3, &shown.pixels[(size_t(line_from_top) * bm.Width + x) * 3]);
}

// A display that draws nothing on a screen: mode and palette calls just answer, and the two row
// calls copy what the reader sends into the shown picture.
ReaderDisplay showing_display() {
  ReaderDisplay d{};
  // Hicolor is refused, and the mode picked below is 640 by 480, large enough for the whole 37 by
  // 23 picture.
  d.vga_try_hicolor_mode = [](int*, int*, int*) { return false; };
  d.vga_set_resolution = [] { return true; };
  d.vga_load_palette = [](const uint8_t*) {};
  d.svga_pick_mode = [](int* type, int* width, int* height) {
    *type = 8;
    *width = 640;
    *height = 480;
  };
  // The VGA line already counts from the top, so it is used unchanged.
  d.vga_put_bitmap_row = [](BitMap& bm, const uint8_t* row, int, int, int line, int, int, int) {
    show(bm, row, line);
    return ERR_OK;
  };
  d.targa_put_bitmap_row = [](BitMap& bm, const uint8_t* row, int, int line) { show(bm, row, bm.Height - 1 - line); };
  return d;
}

// Grey levels as R = G = B rows, top line first.
peers::Rgb grey_rows(int width, const std::vector<uint8_t>& levels) {
  // The height follows from the number of levels, 851 at width 37 giving 23 lines, so the width
  // must not be zero.
  peers::Rgb out{width, static_cast<int>(levels.size()) / width, {}};
  for (uint8_t v : levels) out.pixels.insert(out.pixels.end(), 3, v);
  return out;
}

class TgaGreyAlphaInterop : public MachineTest {
 protected:
  // The display hooks and the compressor's source outlive a single test. Resetting them here also
  // covers a test that stops early at a failed ASSERT, perhaps with the source still open.
  void TearDown() override {
    reader_display_reset();
    compress_source_reset();
    MachineTest::TearDown();
  }
};

// Pillow writes grey and alpha as 16-bit grey files (types 3 and 11, in
// either row order). Identification, every storage kind, the VGA and board
// variants and the compressor's source all give Pillow's grey channel.
TEST_F(TgaGreyAlphaInterop, GreyChannelOnEveryRoad) {
  ScratchDir dir;
  const std::string in = dir.file("in.ppm");
  ASSERT_TRUE(peers::write_ppm(in, peers::test_picture(37, 23)));
  // The alpha channel is the grey picture turned by 90 degrees, at the same size, so a reader that
  // took alpha for grey or mixed the two would not match. The save call is left open for each
  // entry below to add its options and the closing bracket.
  const std::string make = "from PIL import Image\nl = Image.open('" + in +
                           "').convert('L')\nImage.merge('LA', (l, l.rotate(90))).save('{out}', 'TGA'";
  const std::pair<const char*, std::string> files[] = {
      {"raw", make + ")"},
      {"rle", make + ", compression='tga_rle')"},
      {"rle top", make + ", compression='tga_rle', orientation=1)"},
  };
  int n = 0;
  for (const auto& [name, script] : files) {
    SCOPED_TRACE(name);
    const std::string tga = dir.file("la" + std::to_string(n++) + ".tga"), pgm = tga + ".pgm";
    // The source path is already written into the script, so only {out} is left to fill and the
    // input can be empty.
    ASSERT_TRUE(peers::python(fill(script, "", tga) + "\n"));
    const int type = image_type(tga);
    // Confirms that Pillow wrote the grey types this test is about, so a change in its output
    // cannot quietly turn the checks to another format.
    ASSERT_EQ(type, std::string(name) == "raw" ? 3 : 11);
    peers::Rgb expected;
    // The grey channel is taken out by itself, so alpha has no part in the reference.
    ASSERT_TRUE(
        peers::python("from PIL import Image\nImage.open('" + tga + "').getchannel('L').save('" + pgm + "')\n"));
    ASSERT_TRUE(peers::read_pnm(pgm, &expected));

    FileInfo info{};
    ASSERT_EQ(fileinfo_get(tga, &info), ERR_OK);
    EXPECT_EQ(info.Format, FMT_TGA);
    // The file stores 16 bits a pixel, but 8 is reported because only the grey byte is kept. The
    // loads below must agree.
    EXPECT_EQ(info.BitsPerPixel, 8);
    for (StorePrefs prefs : {STORE_ANY, STORE_EXTENDED, STORE_XMS_ONLY, STORE_DISK_ONLY, STORE_FILE_BACKED}) {
      if (prefs == STORE_FILE_BACKED && type == 11) continue;  // packets cannot be read in place
      SCOPED_TRACE(prefs);
      BitMap bm;
      ASSERT_EQ(tga_load(tga.c_str(), bm, LOAD_TO_BITMAP, prefs, 0, 0), ERR_OK);
      EXPECT_EQ(bm.BitsPerPixel, 8);
      EXPECT_TRUE(bm.Flags & BMF_GREY);
      EXPECT_EQ(first_difference(to_rgb(bm), expected), -1);
      bitmap_free(bm);
    }
    reader_display = showing_display();
    for (auto [variant, target] : {std::pair{tga_load_vga, LOAD_TO_VGA}, std::pair{tga_load_targa, LOAD_TO_TARGA}}) {
      // A fresh black picture for each variant, so rows left by the VGA run cannot make the board
      // run pass.
      shown = peers::Rgb{37, 23, std::vector<uint8_t>(37 * 23 * 3)};
      BitMap bm;
      ASSERT_EQ(variant(tga.c_str(), bm, target, STORE_ANY, 0, 0), ERR_OK);
      EXPECT_EQ(first_difference(shown, expected), -1) << target;
    }
    int width = 0, height = 0;
    uint8_t grey = 0;
    ASSERT_EQ(tga_compress_source_open(tga.c_str(), &width, &height, STORE_EXTENDED, 0, &grey), SOURCE_OPENED);
    EXPECT_EQ(grey, 1);
    std::vector<uint8_t> levels(37 * 23);
    ASSERT_EQ(compress_source_read_rows(levels.data(), 23), 23);  // top line first, as asked
    // The source is closed before the next file in the loop opens it again.
    compress_source_close();
    // The source gives one byte a pixel, so each level is tripled to compare with the RGB
    // reference.
    EXPECT_EQ(first_difference(grey_rows(width, levels), expected), -1);
  }
}

}  // namespace
