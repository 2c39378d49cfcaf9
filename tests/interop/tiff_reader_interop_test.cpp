// TIFF files made by libtiff's tools, ImageMagick and Pillow load to the
// pixels Pillow decodes from them; so do the corpus's TIFF files we accept.
// Their strips damaged in known ways load like libtiff's tiff2rgba decodes them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/bitmap.h"
#include "core/errors.h"
#include "core/line_convert.h"
#include "core/storage.h"
#include "formats/reader_contract.h"
#include "formats/tiff/tiff_reader.h"
#include "tests/support/corpus.h"
#include "tests/support/file_bytes.h"
#include "tests/support/peer_tools.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/started_machine.h"

namespace {

// Files written by tiffcp, tiffset, ImageMagick and Pillow, or taken from the corpus, go through
// tif_load into a BitMap, which as_rgb flattens to plain RGB. The expected pixels come mostly from
// Pillow reading the same file, so a lossy step such as colour reduction while making the file
// does not matter. StripTable edits a file's strip tables in memory to damage one strip, and
// tiff2rgba then serves as the reference. The peers' tools run as separate commands, and
// everything they write goes into a ScratchDir.
class TiffReaderInterop : public StartedMachine {};

// The loaded image as R, G, B rows in storage order.
peers::Rgb as_rgb(BitMap& bm) {
  peers::Rgb out{bm.Width, bm.Height, std::vector<uint8_t>(size_t(bm.Width) * bm.Height * 3)};
  // The row holds at least one byte a pixel because line_convert_depth widens packed pixels in
  // this same buffer: a 61-pixel bilevel row is 8 bytes of pixels when read and 61 once widened.
  std::vector<uint8_t> row(std::max<size_t>(bm.BytesPerLine, size_t(bm.Width)) + 4);
  for (int y = 0; y < bm.Height; ++y) {
    EXPECT_EQ(bitmap_get_row(bm, row.data(), y, bm.BytesPerLine), bm.BytesPerLine);
    // From here on each byte is one palette index, so the pixel loop needs only two cases: three
    // bytes a pixel at 24 bits, one index at 8 bits or fewer.
    if (bm.BitsPerPixel < 8) line_convert_depth(row.data(), 8, bm.BitsPerPixel, uint32_t(bm.Width));
    for (int x = 0; x < bm.Width; ++x) {
      uint8_t* o = &out.pixels[3 * (size_t(y) * bm.Width + x)];
      const uint8_t* p = bm.BitsPerPixel == 24 ? &row[3 * x] : &bm.Palette[3 * row[x]];
      std::copy(p, p + 3, o);
    }
  }
  return out;
}

// Pillow's decode of the file's first image, rows as stored.
bool pillow_rgb(const std::string& tif, const std::string& ppm, peers::Rgb* out) {
  // convert('RGB') expands grey, palette and bilevel images alike, so one comparison serves every
  // kind of file. The PPM is read only after the script has succeeded.
  return peers::python("from PIL import Image\nImage.open('" + tif + "').convert('RGB').save('" + ppm + "')\n") &&
         peers::read_pnm(ppm, out);
}

// Counts samples, not pixels: a pixel wrong in all three channels adds 3. A difference equal to
// the tolerance still passes, so with 8 a sample off by 8 is accepted and one off by 9 is counted.
size_t differences(const peers::Rgb& a, const peers::Rgb& b, int tolerance) {
  // SIZE_MAX can never pass for the expected 0, and returning here keeps the loop from indexing b
  // by the size of a.
  if (a.width != b.width || a.height != b.height) return SIZE_MAX;
  size_t bad = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) bad += std::abs(a.pixels[i] - b.pixels[i]) > tolerance;
  return bad;
}

// Loads the file (in memory, and left in the file when uncompressed) and
// compares with Pillow.
void expect_like_pillow(const std::string& tif, const ScratchDir& dir, bool uncompressed, int tolerance = 0) {
  peers::Rgb want;
  ASSERT_TRUE(pillow_rgb(tif, dir.file("pillow.ppm"), &want)) << tif;
  std::vector<StorePrefs> prefs = {STORE_ANY};
  if (uncompressed) prefs.push_back(STORE_FILE_BACKED);
  for (StorePrefs p : prefs) {
    BitMap bm;
    // A failed ASSERT leaves only this helper; the caller's loop goes on with its next file.
    ASSERT_EQ(tif_load(tif.c_str(), bm, LOAD_TO_BITMAP, p, 0, 0), ERR_OK) << tif;
    EXPECT_EQ(differences(as_rgb(bm), want, tolerance), 0u) << tif << " prefs " << p;
    bitmap_free(bm);
  }
}

struct Source {
  const char* name;
  const char* convert_options;  // ImageMagick's, from the PPM
  bool bilevel;
};

TEST_F(TiffReaderInterop, PeerFilesLoadPixelExact) {
  ScratchDir dir;
  const std::string ppm = dir.file("in.ppm");
  // 301 is no multiple of 8, so a bilevel row ends inside a byte: 37 full bytes and 5 bits.
  ASSERT_TRUE(peers::write_ppm(ppm, peers::test_picture(301, 203)));
  const Source sources[] = {
      {"rgb", "", false},
      {"grey", "-colorspace Gray -depth 8", false},
      {"palette", "-colors 200 -type Palette -depth 8", false},
      {"bilevel", "-monochrome", true},
  };
  for (const Source& s : sources) {
    SCOPED_TRACE(s.name);
    const std::string base = dir.file(std::string(s.name) + ".tif");
    // The base file is uncompressed, and each tiffcp command below names the compression it wants,
    // so all its outputs hold the same pixels.
    ASSERT_TRUE(
        peers::run(std::string(peers::kConvert) + " " + ppm + " " + s.convert_options + " -compress None " + base));
    // With 203 rows, 16 rows a strip makes 12 full strips and a last one of 11 rows, while 100000
    // puts the whole image in one strip.
    std::vector<std::pair<std::string, std::string>> makers = {
        {"tiffcp none", "tiffcp -c none"},
        {"tiffcp lzw", "tiffcp -c lzw"},
        {"tiffcp packbits", "tiffcp -c packbits"},
        {"tiffcp big-endian", "tiffcp -B -c lzw"},
        {"tiffcp little-endian", "tiffcp -L -c packbits"},
        {"tiffcp one row a strip", "tiffcp -c none -r 1"},
        {"tiffcp 16 rows", "tiffcp -c lzw -r 16"},
        {"tiffcp one large strip", "tiffcp -c packbits -r 100000"},
    };
    // libtiff's horizontal predictor does not take 1-bit samples, so the bilevel source is left
    // out. Seven rows a strip divide the 203 rows into 29 full strips.
    if (!s.bilevel) makers.push_back({"tiffcp predictor", "tiffcp -c lzw:2 -r 7"});
    int n = 0;
    for (const auto& [name, command] : makers) {
      SCOPED_TRACE(name);
      // The number keeps each output apart from the base file, rgb0.tif beside rgb.tif, which
      // later commands still read.
      const std::string out = dir.file(std::string(s.name) + std::to_string(n++) + ".tif");
      ASSERT_TRUE(peers::run(command + " " + base + " " + out));
      // The command's text decides whether the file is also loaded file-backed, so a new
      // uncompressed maker has to spell its option "-c none".
      expect_like_pillow(out, dir, command.find("-c none") != std::string::npos);
    }
    for (const char* compress : {"None", "LZW", "RLE"}) {
      SCOPED_TRACE(std::string("ImageMagick ") + compress);
      const std::string out = dir.file(std::string(s.name) + "_im_" + compress + ".tif");
      ASSERT_TRUE(peers::run(std::string(peers::kConvert) + " " + ppm + " " + s.convert_options + " -compress " +
                             compress + " " + out));
      expect_like_pillow(out, dir, std::string(compress) == "None");
    }
  }
}

TEST_F(TiffReaderInterop, PillowFilesLoadPixelExact) {
  ScratchDir dir;
  const std::string ppm = dir.file("in.ppm");
  // At 257 pixels a bilevel row takes 33 bytes, the last of them holding a single pixel.
  ASSERT_TRUE(peers::write_ppm(ppm, peers::test_picture(257, 131)));
  struct Made {
    const char* mode;
    const char* compression;
  };
  const Made made[] = {{"RGB", "raw"},    {"RGB", "tiff_lzw"}, {"RGB", "packbits"}, {"L", "raw"},
                       {"L", "tiff_lzw"}, {"L", "packbits"},   {"P", "raw"},        {"P", "tiff_lzw"},
                       {"P", "packbits"}, {"1", "tiff_ccitt"}};
  // Pillow's uncompressed bilevel files leave BitsPerSample out, and a
  // missing BitsPerSample means 8 bits to this reader: they are not here.
  int n = 0;
  for (const Made& m : made) {
    SCOPED_TRACE(std::string(m.mode) + " " + m.compression);
    const std::string out = dir.file("pil" + std::to_string(n++) + ".tif");
    ASSERT_TRUE(peers::python("from PIL import Image\nim = Image.open('" + ppm + "').convert('" + m.mode +
                              "')\nim.save('" + out + "', compression='" + m.compression + "')\n"));
    expect_like_pillow(out, dir, std::string(m.compression) == "raw");
  }
}

TEST_F(TiffReaderInterop, OrientationFromTiffset) {
  ScratchDir dir;
  const std::string ppm = dir.file("in.ppm"), tif = dir.file("o.tif");
  const peers::Rgb picture = peers::test_picture(40, 30);
  ASSERT_TRUE(peers::write_ppm(ppm, picture));
  ASSERT_TRUE(peers::run(std::string(peers::kConvert) + " " + ppm + " -compress None " + tif));
  // Tag 274 is Orientation. Both values are set explicitly on the same file, so neither pass
  // depends on what ImageMagick wrote, and the second shows the origin following the tag back.
  // Only Origin may change: the pixels are compared with the unflipped picture both times.
  for (auto [orientation, origin] : {std::pair{4, ORIGIN_BOTTOM_LEFT}, std::pair{1, ORIGIN_TOP_LEFT}}) {
    ASSERT_TRUE(peers::run("tiffset -s 274 " + std::to_string(orientation) + " " + tif));
    BitMap bm;
    ASSERT_EQ(tif_load(tif.c_str(), bm, LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_OK);
    EXPECT_EQ(bm.Origin, origin);
    EXPECT_EQ(differences(as_rgb(bm), picture, 0), 0u) << "rows stay in the file's order";
    bitmap_free(bm);
  }
}

TEST_F(TiffReaderInterop, FaxGroupThreeIsAnotherCompression) {
  ScratchDir dir;
  const std::string pbm = dir.file("in.pbm"), g3 = dir.file("g3.tif");
  ASSERT_TRUE(
      peers::run(std::string(peers::kConvert) + " -size 64x16 xc:white -fill black -draw 'rectangle 3,3 20,9' " + pbm));
  // Fax compression takes only bilevel images, hence the detour through a PBM and an uncompressed
  // TIFF.
  ASSERT_TRUE(peers::run(std::string(peers::kConvert) + " " + pbm + " -compress None " + g3 +
                         ".raw.tif && tiffcp -c g3 " + g3 + ".raw.tif " + g3));
  BitMap bm;
  EXPECT_EQ(tif_load(g3.c_str(), bm, LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_TIF_COMPRESSION);
  // A refused load must leave no storage behind, which is why nothing is freed here.
  EXPECT_FALSE(bm.Flags & BMF_ALLOCATED);
}

// Entry k of a strip table (StripOffsets 273, StripByteCounts 279) of a little-endian file.
class StripTable {
 public:
  // Walks the first directory, whose offset is at byte 4: a 2-byte count, then 12-byte entries of
  // tag, type, count and value. Type 3 is a 2-byte SHORT; the other type expected here is a 4-byte
  // LONG. A list of up to 4 bytes sits in the entry itself, a longer one at the offset stored
  // there: two SHORTs are inline, the six strips of a 24-row file with 4-row strips are not. The
  // tag has to be present.
  StripTable(std::vector<uint8_t>& file, uint16_t tag) : file_(file) {
    const size_t ifd = get(4, 4);
    for (size_t e = 0; e < get(ifd, 2); ++e) {
      const size_t entry = ifd + 2 + 12 * e;
      if (get(entry, 2) != tag) continue;
      width_ = get(entry + 2, 2) == 3 ? 2 : 4;
      list_ = get(entry + 4, 4) * width_ <= 4 ? entry + 8 : get(entry + 8, 4);
    }
  }
  uint32_t operator[](size_t k) const { return get(list_ + k * width_, width_); }
  // Writes in the width the table already has, so a value for a SHORT table must be below 65536.
  void set(size_t k, uint32_t value) {
    for (int i = 0; i < width_; ++i) file_.at(list_ + k * width_ + i) = static_cast<uint8_t>(value >> (8 * i));
  }

 private:
  // Builds the value from its highest byte down, as the file is little-endian; at() throws when a
  // position lies outside the file.
  uint32_t get(size_t at, int bytes) const {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | file_.at(at + i);
    return v;
  }
  // Refers to the caller's vector, so set() changes the file itself. Positions are kept as
  // indices, which stay good when the vector grows.
  std::vector<uint8_t>& file_;
  size_t list_ = 0;
  int width_ = 4;
};

// tiff2rgba's decode of a file, rows top first.
bool libtiff_rgb(const std::string& tif, const ScratchDir& dir, peers::Rgb* out) {
  // The -n option drops alpha, leaving plain RGB. This name is reused by each call, so the picture
  // is read into out before the next one overwrites it.
  const std::string rgb = dir.file("tiff2rgba.tif");
  return peers::run("tiff2rgba -n -c none " + tif + " " + rgb + " 2>/dev/null") && pillow_rgb(rgb, rgb + ".ppm", out);
}

bool same_row(const peers::Rgb& a, const peers::Rgb& b, int y) {
  const size_t row = size_t{3} * a.width;
  return std::equal(a.pixels.begin() + y * row, a.pixels.begin() + (y + 1) * row, b.pixels.begin() + y * row);
}

// Strip 2 (rows 8 to 11) of a file of 4-row strips, damaged: its data swapped
// for the 8-row strip of rows 8 to 15 from the same picture, which runs on
// past the strip; or its byte count halved, so that its data ends early. The
// file loads, every row libtiff decodes as in the undamaged file reads the
// same here, and those are every row but the damaged strip's last ones.
TEST_F(TiffReaderInterop, DamagedStripsLoadLikeLibtiffDecodesThem) {
  ScratchDir dir;
  const std::string ppm = dir.file("in.ppm"), rgb = dir.file("rgb.tif"), bilevel = dir.file("bilevel.tif");
  // 24 rows make six strips of 4 or three of 8, so strip 1 of the 8-row file begins at the same
  // row as strip 2 of the 4-row file.
  ASSERT_TRUE(peers::write_ppm(ppm, peers::test_picture(61, 24)));
  ASSERT_TRUE(peers::run(std::string(peers::kConvert) + " " + ppm + " -compress None " + rgb));
  ASSERT_TRUE(peers::python("from PIL import Image\nImage.open('" + ppm + "').convert('1').save('" + bilevel +
                            "', compression='tiff_ccitt')\n"));
  struct Maker {
    const char* name;
    std::string source, options;  // tiffcp's, which keeps the source's compression without -c
  };
  const Maker makers[] = {{"lzw", rgb, "-c lzw"},
                          {"lzw predictor", rgb, "-c lzw:2"},
                          {"packbits", rgb, "-c packbits"},
                          {"ccitt", bilevel, ""}};
  for (const Maker& m : makers) {
    const std::string four = dir.file("four.tif"), eight = dir.file("eight.tif");
    ASSERT_TRUE(peers::run("tiffcp " + m.options + " -r 4 " + m.source + " " + four));
    ASSERT_TRUE(peers::run("tiffcp " + m.options + " -r 8 " + m.source + " " + eight));
    peers::Rgb undamaged;
    ASSERT_TRUE(libtiff_rgb(four, dir, &undamaged));
    for (const bool over_runs : {true, false}) {
      SCOPED_TRACE(std::string(m.name) + (over_runs ? " over-runs" : " ends early"));
      std::vector<uint8_t> file = file_bytes(four), donor = file_bytes(eight);
      StripTable offsets(file, 273), counts(file, 279);
      if (over_runs) {
        const StripTable donor_offsets(donor, 273), donor_counts(donor, 279);
        // The donor strip is going to the end of the file, so its offset is the size before the
        // insert below. Appending moves no other strip, and their offsets stay right.
        offsets.set(2, static_cast<uint32_t>(file.size()));
        counts.set(2, donor_counts[1]);
        file.insert(file.end(), donor.begin() + donor_offsets[1], donor.begin() + donor_offsets[1] + donor_counts[1]);
      } else {
        counts.set(2, counts[2] / 2);
      }
      const std::string damaged = dir.file("damaged.tif");
      write_file_bytes(damaged, file);
      peers::Rgb peer;
      ASSERT_TRUE(libtiff_rgb(damaged, dir, &peer));
      BitMap bm;
      ASSERT_EQ(tif_load(damaged.c_str(), bm, LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_OK);
      const peers::Rgb ours = as_rgb(bm);
      // Freed before the next ASSERT, which could leave the test; ours holds its own copy of the
      // pixels.
      bitmap_free(bm);
      ASSERT_EQ(ours.height, 24);
      int intact = 0;
      for (int y = 0; y < 24; ++y) {
        // Rows that libtiff itself lost or changed set no standard, so this reader may fill them
        // as it likes.
        if (!same_row(peer, undamaged, y)) continue;
        EXPECT_TRUE(same_row(ours, peer, y)) << "row " << y;
        ++intact;
      }
      // Keeps the loop from passing by skipping rows. Surplus data must cost nothing, so all 24
      // rows count; a short strip can cost at most its own 4, leaving 20.
      EXPECT_GE(intact, over_runs ? 24 : 20);  // libtiff drops a predicted strip that ends early
    }
  }
}

TEST_F(TiffReaderInterop, CorpusFilesWeLoadMatchPillow) {
  ScratchDir dir;
  int compared = 0;
  for (const std::string& path : corpus_files()) {
    if (path.find(".tif") == std::string::npos) continue;
    BitMap bm;
    if (tif_load(path.c_str(), bm, LOAD_TO_BITMAP, STORE_ANY, 0, 0) != ERR_OK) continue;
    const peers::Rgb ours = as_rgb(bm);
    // Chooses the tolerance below. Taking 16i + 8 as the middle, level 0 is 8 against Pillow's 0
    // and level 15 is 248 against 255, so 8 is the largest gap.
    const int bits = bm.BitsPerPixel;
    bitmap_free(bm);
    peers::Rgb want;
    if (!pillow_rgb(path, dir.file("c.ppm"), &want)) continue;  // Pillow refuses it too
    // Our 4-bit grey levels are the middles of their sixteenths; Pillow's are i x 17.
    EXPECT_EQ(differences(ours, want, bits == 4 ? 8 : 0), 0u) << path;
    ++compared;
  }
  // Refused files are skipped silently above, so a corpus that is present must still yield more
  // than 10 comparisons; without one the test passes.
  if (!corpus_files().empty()) { EXPECT_GT(compared, 10); }
}

}  // namespace
