// GIF, PCX and BMP files made by netpbm, ImageMagick and Pillow load to the
// pixels that Pillow and netpbm decode from them; so do the corpus's files
// that our readers accept. A PCX file left in its file is read in one pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/storage.h"
#include "formats/bmp/bmp.h"
#include "formats/gif/gif.h"
#include "formats/pcx/pcx.h"
#include "formats/reader_contract.h"
#include "tests/support/indexed_records.h"
#include "tests/support/corpus.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/started_machine.h"

namespace {

class ReadersInterop : public StartedMachine {};

using Loader = ErrorCode (*)(const char*, BitMap&, int, StorePrefs, int, int);

// A PPM of a record's picture: 2, 16 or 256 colours, or the full-colour picture.
std::string write_picture(const ScratchDir& dir, const std::string& name, int width, int height, int colours) {
  peers::Rgb picture;
  if (colours == 0) {
    picture = peers::test_picture(width, height);
  } else {
    BitMap bm;
    make_indexed(bm, width, height, 8, colours);
    picture = record_picture(bm);
    bitmap_free(bm);
  }
  const std::string path = dir.file(name + ".ppm");
  EXPECT_TRUE(peers::write_ppm(path, picture));
  return path;
}

std::string pillow_save(const std::string& in, const std::string& out, const std::string& conversion,
                        const std::string& options = "") {
  return std::string(peers::kPython) + " -c \"from PIL import Image; Image.open('" + in + "')" + conversion +
         ".save('" + out + "'" + options + ")\"";
}

struct Maker {
  std::string name;
  std::string command;  // {out} is the file to make
  Loader loader;
  const char* netpbm;  // the netpbm decoder of the format
  bool pillow = true;  // Pillow shows 1-bit PCX black and white, whatever its palette
};

// Loads the file and compares with every peer that decodes it; at least one must.
void expect_peer_pixels(const std::string& path, Loader loader, const char* netpbm, bool use_pillow) {
  BitMap bm;
  ASSERT_EQ(loader(path.c_str(), bm, LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_OK);
  const peers::Rgb ours = record_picture(bm);
  bitmap_free(bm);
  int decoded = 0;
  peers::Rgb pillow, tool;
  if (use_pillow && pillow_decode(path, &pillow)) {
    ++decoded;
    EXPECT_TRUE(same_picture(ours, pillow)) << "pillow";
  }
  if (netpbm_decode(netpbm, path, &tool)) {
    ++decoded;
    EXPECT_TRUE(same_picture(ours, tool)) << netpbm;
  }
  EXPECT_GT(decoded, 0);
}

TEST_F(ReadersInterop, PeerFilesLoadToThePeersPixels) {
  ScratchDir dir;
  const std::string p2 = write_picture(dir, "p2", 37, 23, 2), p16 = write_picture(dir, "p16", 37, 23, 16),
                    p256 = write_picture(dir, "p256", 37, 23, 256), rgb = write_picture(dir, "rgb", 37, 23, 0);
  const std::string im = peers::kConvert;
  std::vector<Maker> makers = {
      {"ppmtogif", "ppmtogif " + p256 + " > {out}", gif_load, "giftopnm"},
      {"pamtogif", "pamtogif " + p16 + " > {out}", gif_load, "giftopnm"},
      {"imagemagick gif", im + " " + p256 + " gif:{out}", gif_load, "giftopnm"},
      {"imagemagick gif of 16", im + " " + p16 + " gif:{out}", gif_load, "giftopnm"},
      {"pillow gif P", pillow_save(rgb, "{out}", ".convert('P', palette=Image.ADAPTIVE, colors=16)", ", 'GIF'"),
       gif_load, "giftopnm"},
      {"pillow gif L", pillow_save(rgb, "{out}", ".convert('L')", ", 'GIF'"), gif_load, "giftopnm"},
      {"pillow gif 1", pillow_save(rgb, "{out}", ".convert('1')", ", 'GIF'"), gif_load, "giftopnm"},
      {"pillow gif interlaced", pillow_save(p256, "{out}", ".convert('P')", ", 'GIF', interlace=True"), gif_load,
       "giftopnm"},
      {"ppmtopcx 1x1", "ppmtopcx " + p2 + " > {out}", pcx_load, "pcxtoppm", false},
      {"ppmtopcx 1x4", "ppmtopcx -planes=4 " + p16 + " > {out}", pcx_load, "pcxtoppm"},
      {"ppmtopcx 8x1", "ppmtopcx -8bit " + p256 + " > {out}", pcx_load, "pcxtoppm"},
      {"ppmtopcx 8x3", "ppmtopcx -24bit " + rgb + " > {out}", pcx_load, "pcxtoppm"},
      {"imagemagick pcx", im + " " + rgb + " pcx:{out}", pcx_load, "pcxtoppm"},
      {"imagemagick pcx of 16", im + " " + p16 + " pcx:{out}", pcx_load, "pcxtoppm"},
      {"pillow pcx P", pillow_save(rgb, "{out}", ".convert('P')", ", 'PCX'"), pcx_load, "pcxtoppm"},
      {"pillow pcx L", pillow_save(rgb, "{out}", ".convert('L')", ", 'PCX'"), pcx_load, "pcxtoppm"},
      {"pillow pcx 1", pillow_save(rgb, "{out}", ".convert('1')", ", 'PCX'"), pcx_load, "pcxtoppm"},
      {"pillow pcx RGB", pillow_save(rgb, "{out}", "", ", 'PCX'"), pcx_load, "pcxtoppm"},
      {"pillow bmp 1", pillow_save(rgb, "{out}", ".convert('1')", ", 'BMP'"), bmp_load, "bmptopnm"},
      {"pillow bmp L", pillow_save(rgb, "{out}", ".convert('L')", ", 'BMP'"), bmp_load, "bmptopnm"},
      {"pillow bmp P of 5", pillow_save(rgb, "{out}", ".convert('P', palette=Image.ADAPTIVE, colors=5)", ", 'BMP'"),
       bmp_load, "bmptopnm"},
      {"pillow bmp RGB", pillow_save(rgb, "{out}", "", ", 'BMP'"), bmp_load, "bmptopnm"},
      {"imagemagick bmp3", im + " " + rgb + " bmp3:{out}", bmp_load, "bmptopnm"},
      {"imagemagick bmp3 of 256", im + " " + p256 + " -type palette bmp3:{out}", bmp_load, "bmptopnm"},
      {"imagemagick bmp3 rle8", im + " " + p256 + " -type palette -compress RLE bmp3:{out}", bmp_load, "bmptopnm"},
      {"imagemagick bmp", im + " " + rgb + " bmp:{out}", bmp_load, "bmptopnm"},
      {"imagemagick bmp of 16", im + " " + p16 + " -type palette bmp:{out}", bmp_load, "bmptopnm"},
  };
  for (const char* kind : {"-windows", "-os2"})
    for (const auto& [bits, picture] : {std::pair{1, p2}, {4, p16}, {8, p256}, {24, rgb}})
      makers.push_back({std::string("ppmtobmp ") + kind + " " + std::to_string(bits),
                        "ppmtobmp " + std::string(kind) + " -bpp=" + std::to_string(bits) + " " + picture + " > {out}",
                        bmp_load, "bmptopnm"});
  // Interlaced GIF of heights that leave passes empty.
  for (int height : {1, 2, 3, 5, 9, 23}) {
    const std::string p = write_picture(dir, "h" + std::to_string(height), 7, height, 256);
    makers.push_back({"pamtogif -interlace height " + std::to_string(height), "pamtogif -interlace " + p + " > {out}",
                      gif_load, "giftopnm"});
  }
  int n = 0;
  for (const Maker& m : makers) {
    SCOPED_TRACE(m.name);
    const std::string out = dir.file("made" + std::to_string(n++));
    std::string command = m.command;
    for (size_t at; (at = command.find("{out}")) != std::string::npos;) command.replace(at, 5, out);
    ASSERT_TRUE(peers::run(command));
    expect_peer_pixels(out, m.loader, m.netpbm, m.pillow);
  }
}

// Bytes this process has read from files so far, as the kernel counts them.
uint64_t bytes_read_so_far() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

// Pillow's decode of a PCX file, damaged or not: rows past the data are 0.
peers::Rgb pillow_pcx(const std::string& path) {
  const std::string ppm = path + ".ppm";
  peers::Rgb out;
  EXPECT_TRUE(
      peers::python("from PIL import Image, ImageFile\nImageFile.LOAD_TRUNCATED_IMAGES = True\n"
                    "Image.open('" +
                    path + "').convert('RGB').save('" + ppm + "')\n"));
  EXPECT_TRUE(peers::read_pnm(ppm, &out));
  return out;
}

bool same_rgb_row(const peers::Rgb& a, const peers::Rgb& b, int y) {
  const size_t row = size_t{3} * a.width;
  return std::equal(a.pixels.begin() + y * row, a.pixels.begin() + (y + 1) * row, b.pixels.begin() + y * row);
}

// An 8-bit PCX file of 1000 rows from ppmtopcx, read file-backed row by row:
// as made, with its coded rows cut to half (the palette kept at the end), and
// with its line length set to 65534 (so that the coded data ends inside the
// first line, and every later row lies past it). Every row read costs no more than
// reading the file once; every row that arrives whole where Pillow decodes
// the file as it decodes the undamaged one holds Pillow's pixels.
TEST_F(ReadersInterop, PcxFileBackedRowsReadTheFileOnce) {
  ScratchDir dir;
  const std::string made = dir.file("made.pcx");
  ASSERT_TRUE(peers::run("ppmtopcx -8bit " + write_picture(dir, "tall", 37, 1000, 256) + " > " + made));
  const peers::Rgb undamaged = pillow_pcx(made);
  const std::vector<uint8_t> original = file_bytes(made);
  std::vector<uint8_t> cut(original.begin(), original.begin() + static_cast<long>(original.size() / 2));
  cut.insert(cut.end(), original.end() - 769, original.end());
  std::vector<uint8_t> long_lines = original;
  long_lines[66] = 0xFE;
  long_lines[67] = 0xFF;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    int intact;  // rows compared at least
  } files[] = {{"as made", original, 1000}, {"cut", cut, 490}, {"long lines", long_lines, 1}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const std::string path = dir.file("f.pcx");
    write_file_bytes(path, f.bytes);
    const peers::Rgb want = pillow_pcx(path);
    BitMap bm;
    ASSERT_EQ(pcx_load(path.c_str(), bm, LOAD_TO_BITMAP, STORE_FILE_BACKED, 0, 0), ERR_OK);
    ASSERT_TRUE(bm.Flags & BMF_FILE_BACKED);
    peers::Rgb ours{bm.Width, bm.Height, std::vector<uint8_t>(want.pixels.size())};
    std::vector<bool> whole(bm.Height);
    std::vector<uint8_t> row(bm.BytesPerLine);
    const uint64_t before = bytes_read_so_far();
    for (int y = 0; y < bm.Height; ++y) {
      whole[y] = bitmap_get_row(bm, row.data(), y, bm.BytesPerLine) == bm.BytesPerLine;
      for (int x = 0; x < bm.Width; ++x) std::copy_n(&bm.Palette[3 * row[x]], 3, &ours.pixels[3 * (y * 37 + x)]);
    }
    const uint64_t read = bytes_read_so_far() - before;
    bitmap_free(bm);
    EXPECT_LE(read, f.bytes.size() + 4096) << "bytes read from the file and /proc";
    int intact = 0;
    for (int y = 0; y < ours.height; ++y) {
      if (!whole[y] || !same_rgb_row(want, undamaged, y)) continue;
      EXPECT_TRUE(same_rgb_row(ours, want, y)) << "row " << y;
      ++intact;
    }
    EXPECT_GE(intact, f.intact);
  }
}

// What a 5-5-5 pixel holds: peers widen the five bits in different ways.
peers::Rgb five_bits(peers::Rgb picture) {
  for (uint8_t& c : picture.pixels) c >>= 3;
  return picture;
}

// Corpus files our readers accept load to what Pillow or netpbm shows of
// their first image. (Pillow pads a GIF image to its screen; Pillow 9 reads
// RLE4, RLE deltas and multi-byte plane lines of 1-bit PCX differently from
// netpbm and from the uncompressed twins of those files.) Files of
// bmpsuite's bad set, and RLE files whose skipped pixels are left undefined,
// only need a clean result.
TEST_F(ReadersInterop, CorpusFilesThatLoadMatchAPeer) {
  ScratchDir dir;
  int compared = 0;
  for (const std::string& path : corpus_files()) {
    const std::string ext = std::filesystem::path(path).extension().string();
    Loader loader = ext == ".gif" ? gif_load : ext == ".pcx" ? pcx_load : ext == ".bmp" ? bmp_load : nullptr;
    const char* netpbm = ext == ".gif" ? "giftopnm" : ext == ".pcx" ? "pcxtoppm" : "bmptopnm";
    if (loader == nullptr || path.find("/bmp/b/") != std::string::npos || path.find("rletrns") != std::string::npos)
      continue;
    SCOPED_TRACE(path);
    BitMap bm;
    if (loader(path.c_str(), bm, LOAD_TO_BITMAP, STORE_ANY, 0, 0) != ERR_OK) continue;
    const bool deep16 = bm.BitsPerPixel == 16;
    peers::Rgb ours = record_picture(bm);
    bitmap_free(bm);
    const std::string copy = dir.file("c" + ext);
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
    bool decoded = false, matched = false;
    for (int peer = 0; peer < 2 && !matched; ++peer) {
      peers::Rgb theirs;
      if (!(peer == 0 ? pillow_decode(copy, &theirs) : netpbm_decode(netpbm, copy, &theirs))) continue;
      if (theirs.width != ours.width || theirs.height != ours.height) continue;
      decoded = true;
      matched = deep16 ? same_picture(five_bits(ours), five_bits(theirs)) : same_picture(ours, theirs);
    }
    if (!decoded) continue;
    EXPECT_TRUE(matched);
    ++compared;
  }
  EXPECT_GT(compared, 20);
}

}  // namespace
