// IMGPACK run as a process on files made by Debian's image tools; its JFIF
// output judged by djpeg, its KORV and JTIF output by our own identification;
// files that once failed or came out wrong judged through IMGUNPACK.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <filesystem>
#include <string>
#include <vector>

#include "codec/codec.h"
#include "codec/drivers/codec_driver_state.h"
#include "codec/containers/compressed_identify.h"
#include "core/fileinfo.h"
#include "tests/support/peer_tools.h"
#include "tests/support/process_run.h"
#include "tests/support/scratch_dir.h"

namespace {

ProcessRun imgpack(const ScratchDir& dir, const std::vector<std::string>& arguments) {
  std::string words;
  for (const std::string& a : arguments) words += " " + shell_quoted(a);
  return run_program(dir.path(), IMGPACK_PATH, words);
}

// Mean absolute difference per sample; a large figure for different sizes.
double mean_difference(const peers::Rgb& a, const peers::Rgb& b) {
  if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 1e9;
  double total = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) total += std::abs(a.pixels[i] - b.pixels[i]);
  return total / static_cast<double>(a.pixels.size());
}

peers::Rgb flipped(const peers::Rgb& image) {
  peers::Rgb out = image;
  const size_t row = static_cast<size_t>(image.width) * 3;
  for (int y = 0; y < image.height; ++y)
    std::copy_n(image.pixels.begin() + static_cast<long>(y * row), row,
                out.pixels.begin() + static_cast<long>((image.height - 1 - y) * row));
  return out;
}

struct Source {
  const char* name;
  const char* command;  // in the scratch directory, from src.ppm
};

// Every source format from every peer that writes it (ImageMagick's TGA
// rows are not to be trusted, so TGA comes from netpbm and Pillow).
const Source kSources[] = {
    {"netpbm.bmp", "ppmtobmp src.ppm > netpbm.bmp"},
    {"netpbm.pcx", "ppmtopcx src.ppm > netpbm.pcx"},
    {"netpbm.gif", "pnmquant 256 src.ppm | pamtogif > netpbm.gif"},
    {"netpbm.tga", "ppmtotga -rgb src.ppm > netpbm.tga"},
    {"netpbmraw.tga", "ppmtotga -rgb -norle src.ppm > netpbmraw.tga"},
    {"pillow.bmp", "/usr/bin/python3 -c \"from PIL import Image; Image.open('src.ppm').save('pillow.bmp')\""},
    {"pillow.pcx", "/usr/bin/python3 -c \"from PIL import Image; Image.open('src.ppm').save('pillow.pcx')\""},
    {"pillow.gif", "/usr/bin/python3 -c \"from PIL import Image; Image.open('src.ppm').save('pillow.gif')\""},
    // A 4-colour table: the GIF reader still delivers 8 bits a pixel.
    {"netpbm4.gif", "pnmquant 4 src.ppm | pamtogif > netpbm4.gif"},
    {"pillow.tga", "/usr/bin/python3 -c \"from PIL import Image; Image.open('src.ppm').save('pillow.tga')\""},
    {"pillowrle.tga",
     "/usr/bin/python3 -c \"from PIL import Image; Image.open('src.ppm').save('pillowrle.tga', compression='tga_rle')\""},
    {"pillowtop.tga",
     "/usr/bin/python3 -c \"from PIL import Image; Image.open('src.ppm').save('pillowtop.tga', orientation=1)\""},
    {"pillowgrey.tga",
     "/usr/bin/python3 -c \"from PIL import Image; Image.open('src.ppm').convert('L').save('pillowgrey.tga')\""},
    {"netpbm.tif", "pnmtotiff src.ppm > netpbm.tif"},
    {"netpbmlzw.tif", "pnmtotiff -lzw src.ppm > netpbmlzw.tif"},
    {"pillow.tif", "/usr/bin/python3 -c \"from PIL import Image; Image.open('src.ppm').save('pillow.tif')\""},
    {"magick.tif", "/usr/bin/convert src.ppm -compress none magick.tif"},
    {"magickgrey.tif", "/usr/bin/convert src.ppm -colorspace Gray -type Grayscale magickgrey.tif"},
    {"magick.bmp", "/usr/bin/convert src.ppm BMP3:magick.bmp"},
    {"magick.pcx", "/usr/bin/convert src.ppm magick.pcx"},
    {"magick.gif", "/usr/bin/convert src.ppm magick.gif"},
    {"magickgrey.pcx", "/usr/bin/convert src.ppm -colorspace Gray -type Grayscale magickgrey.pcx"},
};

class PackProcess : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(peers::write_ppm(dir_.file("src.ppm"), peers::test_picture(97, 61))); }
  // The source as Pillow decodes it, the judge's reference.
  peers::Rgb reference(const std::string& name) {
    peers::Rgb ref;
    EXPECT_TRUE(peers::python("from PIL import Image; Image.open('" + dir_.file(name) + "').convert('RGB').save('" +
                              dir_.file("ref.ppm") + "')"));
    EXPECT_TRUE(peers::read_pnm(dir_.file("ref.ppm"), &ref));
    return ref;
  }
  ScratchDir dir_;
};

TEST_F(PackProcess, EverySourceToJfifIsReadByDjpegUpright) {
  for (const Source& s : kSources) {
    SCOPED_TRACE(s.name);
    ASSERT_TRUE(peers::run("cd '" + dir_.path().string() + "' && " + s.command));
    const ProcessRun run = imgpack(dir_, {s.name, "out.jpg", "/JFIF"});
    EXPECT_EQ(run.status, 18);
    EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
    ASSERT_TRUE(peers::run("djpeg -pnm '" + dir_.file("OUT.JPG") + "' > '" + dir_.file("out.pnm") + "'"));
    peers::Rgb decoded;
    ASSERT_TRUE(peers::read_pnm(dir_.file("out.pnm"), &decoded));
    const peers::Rgb ref = reference(s.name);
    // cjpeg -quality 95 -sample 1x1 comes to 2.8 on this picture; an 8-bit
    // source is coded at a coarser Qfactor and its palette is dithered.
    const bool eight_bit = std::string(s.name).ends_with(".gif");
    EXPECT_LT(mean_difference(decoded, ref), eight_bit ? 8.0 : 3.0);
    EXPECT_GT(mean_difference(decoded, flipped(ref)), 20.0);
  }
}

struct KindCase {
  const char* option;
  int16_t kind;
  uint8_t format;
};

TEST_F(PackProcess, KorvAndJtifOutputsAreIdentified) {
  ASSERT_TRUE(peers::run("cd '" + dir_.path().string() + "' && ppmtobmp src.ppm > a.bmp"));
  const KindCase cases[] = {{"/K", CODEC_TYPE_KORV, FMT_KORV},      {"/KP", CODEC_TYPE_KORV, FMT_KORV},
                            {"/MC", CODEC_TYPE_KORV, FMT_KORV},     {"/JTIF", CODEC_TYPE_JTIF, FMT_JTIF},
                            {"/K1JTIF", CODEC_TYPE_JTIF, FMT_JTIF}, {"/K2JTIF", CODEC_TYPE_JTIF, FMT_JTIF},
                            {"/K1JFIF", CODEC_TYPE_JFIF, FMT_JFIF}, {"/K2JFIF", CODEC_TYPE_JFIF, FMT_JFIF}};
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.option);
    const ProcessRun run = imgpack(dir_, {"a.bmp", "a.cmp", c.option});
    EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
    const std::string out = dir_.file("A.CMP");
    EXPECT_EQ(codec_identify_file(out), c.kind);
    FileInfo info{};
    ASSERT_EQ(fileinfo_get(out, &info), 1);
    EXPECT_EQ(info.Format, c.format);
    EXPECT_EQ(info.Width, 97);
    std::filesystem::remove(out);
  }
  codec_reset();
}

// Pillow's grey and alpha TGA files (types 3 and 11), and an LZW TIFF cut 8
// rows short by tiffset so that its one strip runs past the image, compress
// to KORV and JFIF and come back through IMGUNPACK as the picture the peers
// decode: the grey channel, and tiff2rgba's rows.
TEST_F(PackProcess, GreyAlphaTgaAndOverRunningTiffComeBackAsThePeersDecode) {
  const std::string la =
      "/usr/bin/python3 -c \"from PIL import Image; l = Image.open('src.ppm').convert('L'); "
      "Image.merge('LA', (l, l.rotate(90))).save(";
  const std::string grey =
      "/usr/bin/python3 -c \"from PIL import Image; Image.open('{in}').getchannel('L').save('ref.pgm')\"";
  const struct {
    const char* name;
    std::string make, decode;  // the peer's decode of {in} to ref.pgm or ref.ppm
  } files[] = {
      {"la.tga", la + "'la.tga')\"", grey},
      {"larle.tga", la + "'larle.tga', compression='tga_rle')\"", grey},
      {"cut.tif",
       "/usr/bin/convert src.ppm -compress LZW -define tiff:rows-per-strip=61 cut.tif && tiffset -s 257 53 cut.tif",
       "tiff2rgba -n -c none {in} rgba.tif 2>/dev/null && /usr/bin/python3 -c \"from PIL import Image; "
       "Image.open('rgba.tif').save('ref.ppm')\""},
  };
  for (const auto& f : files) {
    ASSERT_TRUE(peers::run("cd '" + dir_.path().string() + "' && rm -f ref.p?m && " + f.make));
    std::string decode = f.decode;
    decode.replace(decode.find("{in}"), 4, f.name);
    ASSERT_TRUE(peers::run("cd '" + dir_.path().string() + "' && " + decode));
    peers::Rgb ref;
    ASSERT_TRUE(peers::read_pnm(dir_.file(f.decode == grey ? "ref.pgm" : "ref.ppm"), &ref));
    for (const char* option : {"/K", "/JFIF"}) {
      SCOPED_TRACE(std::string(f.name) + " " + option);
      const ProcessRun packed = imgpack(dir_, {f.name, "out.cmp", option});
      EXPECT_EQ(packed.output.find("ERROR"), std::string::npos) << packed.output;
      const ProcessRun unpacked = run_program(dir_.path(), IMGUNPACK_PATH, "OUT.CMP back.tga /TGA24");
      EXPECT_EQ(unpacked.output.find("ERROR"), std::string::npos) << unpacked.output;
      peers::Rgb back;
      ASSERT_TRUE(peers::python("from PIL import Image; Image.open('" + dir_.file("BACK.TGA") + "').save('" +
                                dir_.file("back.ppm") + "')"));
      ASSERT_TRUE(peers::read_pnm(dir_.file("back.ppm"), &back));
      const double db = peers::psnr(ref, back);
      std::cout << f.name << " " << option << ": " << db << " dB\n";
      EXPECT_GT(db, 35.0);
      std::filesystem::remove(dir_.file("OUT.CMP"));
      std::filesystem::remove(dir_.file("BACK.TGA"));
    }
  }
}

// Several files through one wildcard: the broken one is reported and the others made.
TEST_F(PackProcess, BatchRunSkipsABadFile) {
  ASSERT_TRUE(peers::run("cd '" + dir_.path().string() +
                         "' && ppmtobmp src.ppm > a.bmp && ppmtopcx src.ppm > b.pcx && ppmtotga -rgb src.ppm > c.tga"
                         " && printf 'not an image' > e.bmp"));
  // Identified as an 8-bit TGA, but its pixels are missing.
  dir_.write("d.tga", std::string("\0\0\3\0\0\0\0\0\0\0\0\0\2\0\2\0\x08\0", 18));
  std::filesystem::create_directory(dir_.path() / "out");
  const ProcessRun run = imgpack(dir_, {"*.*", "out/*.jpg", "/JFIF"});
  EXPECT_EQ(run.status, 18);
  EXPECT_NE(run.output.find("ERROR -42 COMPRESSING IMAGE FILE d.tga\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("error opening file e.bmp"), std::string::npos) << run.output;
  for (const char* made : {"a.JPG", "b.JPG", "c.JPG"}) {
    SCOPED_TRACE(made);
    const std::string out = (dir_.path() / "out" / made).string();
    ASSERT_TRUE(std::filesystem::exists(out));
    EXPECT_TRUE(peers::run("djpeg -pnm '" + out + "' > /dev/null"));
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "out" / "e.JPG"));
}

}  // namespace
