// IMGUNPACK as a process on JPEG files made by cjpeg and ImageMagick: every
// output kind read back by Pillow, upright and close to djpeg's decode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/peer_tools.h"
#include "tests/support/process_run.h"
#include "tests/support/scratch_dir.h"

namespace {

// The arguments are one string of shell words, so a caller must quote a wildcard meant for the
// program itself.
ProcessRun unpack(const ScratchDir& dir, const std::string& arguments) {
  return run_program(dir.path(), IMGUNPACK_PATH, arguments);
}

struct Kind {
  // Used twice: with a slash as the option, and after OUT_ as the name of the output file.
  const char* option;
  // A limit of 255 lets any sample pass and leaves the judgement to the mean. It also marks the
  // kinds with a palette, which the grey case looks for.
  int worst;    // largest channel difference allowed
  double mean;  // mean difference allowed
};

// 24-bit kinds hold djpeg's pixels up to rounding; 5-5-5 drops 3 bits; 8-bit
// colour kinds are reduced to 256 colours (grey stays exact).
constexpr Kind kKinds[] = {
    {"TGA24", 3, 1.0},   {"TGA32", 3, 1.0},  {"TIF24", 3, 1.0},   {"BMP24", 3, 1.0},
    {"PM24", 3, 1.0},    {"TGA16", 11, 5.0}, {"TGA8", 255, 16.0}, {"TIF8", 255, 16.0},
    {"BMP8", 255, 16.0}, {"PM8", 255, 16.0}, {"PCX", 255, 16.0},  {"GIF", 255, 16.0},
};

// The defaults lie above every limit in use, so pictures of different sizes fail any comparison
// with a limit.
struct Difference {
  int worst = 999;
  double mean = 999;
};

Difference compare(const peers::Rgb& a, const peers::Rgb& b) {
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return {};
  // Starts from zero, not from the defaults, or the maximum would stay at 999.
  Difference d{0, 0};
  double total = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    const int e = std::abs(a.pixels[i] - b.pixels[i]);
    d.worst = std::max(d.worst, e);
    total += e;
  }
  // Needs at least one sample, since the sum is divided by their number.
  d.mean = total / static_cast<double>(a.pixels.size());
  return d;
}

peers::Rgb upside_down(const peers::Rgb& image) {
  // The copy supplies the size; each row is then overwritten. With 64 rows, row 0 receives row 63.
  peers::Rgb out = image;
  const size_t row = static_cast<size_t>(image.width) * 3;
  for (int y = 0; y < image.height; ++y)
    std::copy_n(image.pixels.begin() + static_cast<long>((image.height - 1 - y) * row), row,
                out.pixels.begin() + static_cast<long>(y * row));
  return out;
}

// Pillow reads every output file back as a PPM beside it.
bool read_back_all(const ScratchDir& dir, const std::vector<std::string>& names) {
  // One script converts the whole list, so a single file that Pillow cannot read fails the call
  // for all of them. Pillow goes by content when opening, which lets names such as OUT_GIF do
  // without an extension. Names are put between single quotes and must not contain one.
  std::string script = "from PIL import Image\n";
  for (const std::string& n : names)
    script += "Image.open('" + dir.file(n) + "').convert('RGB').save('" + dir.file(n + ".ppm") + "')\n";
  return peers::python(script);
}

// The pair holds the test's name and a shell command that must turn src.ppm into in.jpg in the
// scratch directory.
class UnpackPeers : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(UnpackPeers, EveryOutputKindReadsBackUpright) {
  ScratchDir dir;
  const auto [name, maker] = GetParam();
  // Neither side is a multiple of 8 (173 = 21 * 8 + 5, 91 = 11 * 8 + 3), so the last blocks are
  // only partly used. A 24-bit BMP row of 519 bytes also needs a byte of padding to reach 520.
  ASSERT_TRUE(peers::write_ppm(dir.file("src.ppm"), peers::test_picture(173, 91)));
  ASSERT_TRUE(peers::run("cd '" + dir.path().string() + "' && " + maker));
  // Plain upsampling and the integer DCT fix how the reference is computed. With djpeg's smooth
  // upsampling, colour edges in subsampled files could differ by more than the limit of 3.
  ASSERT_TRUE(peers::run("djpeg -nosmooth -dct int -ppm '" + dir.file("in.jpg") + "' > '" + dir.file("ref.ppm") + "'"));
  peers::Rgb reference;
  ASSERT_TRUE(peers::read_pnm(dir.file("ref.ppm"), &reference));
  const bool grey = std::string(name) == "grey";
  std::vector<std::string> outputs;
  for (const Kind& k : kKinds) {
    // Upper case, because IMGUNPACK puts the target name in upper case and the test must find the
    // file under that exact name.
    const std::string out = std::string("OUT_") + k.option;
    const ProcessRun o = unpack(dir, "in.jpg " + out + " /" + k.option);
    EXPECT_EQ(o.status, 18) << k.option;
    // The status alone would not show a failed file, as a batch with a bad one also ends with 18.
    EXPECT_EQ(o.output.find("ERROR"), std::string::npos) << k.option << o.output;
    outputs.push_back(out);
  }
  ASSERT_TRUE(read_back_all(dir, outputs));
  // Outputs were added in the order of kKinds, so one index serves both lists.
  for (size_t i = 0; i < outputs.size(); ++i) {
    peers::Rgb got;
    ASSERT_TRUE(peers::read_pnm(dir.file(outputs[i] + ".ppm"), &got)) << outputs[i];
    const Difference d = compare(got, reference);
    const Kind& k = kKinds[i];
    // 256 colours are enough for every grey level, so palette kinds must then be as close as the
    // 24-bit ones: TGA8 goes from 255 and 16 to 3 and 1, while TGA16 keeps 11 and 5.
    const int worst = grey && k.worst == 255 ? 3 : k.worst;
    const double mean = grey && k.worst == 255 ? 1.0 : k.mean;
    EXPECT_LE(d.worst, worst) << name << " " << k.option;
    EXPECT_LE(d.mean, mean) << name << " " << k.option;
  }
}

INSTANTIATE_TEST_SUITE_P(Makers, UnpackPeers,
                         ::testing::Values(std::pair{"defaults", "cjpeg src.ppm > in.jpg"},
                                           std::pair{"s1x1", "cjpeg -sample 1x1 src.ppm > in.jpg"},
                                           std::pair{"s2x1", "cjpeg -sample 2x1 src.ppm > in.jpg"},
                                           std::pair{"grey", "cjpeg -grayscale src.ppm > in.jpg"},
                                           std::pair{"optimize", "cjpeg -optimize -quality 85 src.ppm > in.jpg"},
                                           std::pair{"restart", "cjpeg -restart 2 src.ppm > in.jpg"},
                                           std::pair{"magick", "/usr/bin/convert src.ppm -quality 80 in.jpg"}),
                         [](const auto& p) { return std::string(p.param.first); });

// Rows too wide for eight to share one strip block are decoded one row at a time.
TEST(UnpackProcess, WideImageDecodesRowByRow) {
  ScratchDir dir;
  // A 24-bit row takes 3001 * 3 = 9003 bytes, and eight of them 72024.
  ASSERT_TRUE(peers::write_ppm(dir.file("src.ppm"), peers::test_picture(3001, 37)));
  ASSERT_TRUE(peers::run("cd '" + dir.path().string() +
                         "' && cjpeg -sample 1x1 src.ppm > in.jpg && "
                         "djpeg -nosmooth -dct int -ppm in.jpg > ref.ppm"));
  peers::Rgb reference;
  ASSERT_TRUE(peers::read_pnm(dir.file("ref.ppm"), &reference));
  const std::vector<std::string> outputs = {"W.TGA", "W.BMP", "W.TIF", "W.GIF"};
  EXPECT_EQ(unpack(dir, "in.jpg W.TGA /TGA24").status, 18);
  EXPECT_EQ(unpack(dir, "in.jpg W.BMP /BMP24").status, 18);
  EXPECT_EQ(unpack(dir, "in.jpg W.TIF /TIF24").status, 18);
  EXPECT_EQ(unpack(dir, "in.jpg W.GIF /GIF").status, 18);
  ASSERT_TRUE(read_back_all(dir, outputs));
  for (const std::string& n : outputs) {
    peers::Rgb got;
    ASSERT_TRUE(peers::read_pnm(dir.file(n + ".ppm"), &got)) << n;
    const Difference d = compare(got, reference);
    // The GIF is reduced to 256 colours, so single samples may be far off and its mean is judged;
    // the others must hold every sample within 3.
    EXPECT_LE(n == "W.GIF" ? d.mean : d.worst, n == "W.GIF" ? 16 : 3) << n;
  }
}

ProcessRun pack(const ScratchDir& dir, const std::string& arguments) {
  return run_program(dir.path(), IMGPACK_PATH, arguments);
}

// Every source format through IMGPACK's containers and back through IMGUNPACK:
// upright and near the source. The half-height preset and the stored palette too.
TEST(UnpackProcess, RoundTripsThroughEveryContainer) {
  ScratchDir dir;
  const peers::Rgb source = peers::test_picture(96, 64);
  ASSERT_TRUE(peers::write_ppm(dir.file("src.ppm"), source));
  ASSERT_TRUE(peers::python("from PIL import Image\nim = Image.open('" + dir.file("src.ppm") + "')\n" + "im.save('" +
                            dir.file("S.TGA") + "')\nim.save('" + dir.file("S.PCX") + "')\n" +
                            "im.quantize(256).save('" + dir.file("S.GIF") + "')\nim.save('" + dir.file("S.TIF") +
                            "')\n"));
  // TrueColor keeps convert from choosing a palette for the BMP.
  ASSERT_TRUE(peers::run(std::string(peers::kConvert) + " '" + dir.file("src.ppm") + "' -type TrueColor '" +
                         dir.file("S.BMP") + "'"));
  struct Road {
    const char* source;
    const char* options;
    const char* output;
    // Measured against the source picture, so it covers the loss of both programs. Roads that end
    // in a palette get 16, 5-5-5 gets 8, and the /SQT preset gets 20.
    double mean;
  };
  const Road roads[] = {
      {"S.TGA", "/K", "TGA24", 6},      {"S.BMP", "/JFIF", "BMP24", 6},    {"S.GIF", "/JTIF", "TIF24", 14},
      {"S.PCX", "/K2JFIF", "TGA16", 8}, {"S.TGA", "/K /SQT", "TGA24", 20}, {"S.BMP", "/KP", "GIF", 16},
      {"S.PCX", "/JTIF", "PCX", 16},    {"S.PCX", "/JFIF", "PM24", 6},     {"S.TIF", "/JTIF", "BMP8", 16},
      {"S.TIF", "/K", "TGA32", 6},
  };
  std::vector<std::string> outputs;
  for (size_t i = 0; i < std::size(roads); ++i) {
    // The index keeps the names apart, since several roads share a source.
    const std::string packed = "P" + std::to_string(i) + ".CMP", out = "R" + std::to_string(i) + ".IMG";
    const ProcessRun p = pack(dir, std::string(roads[i].source) + " " + packed + " " + roads[i].options);
    EXPECT_EQ(p.output.find("ERROR"), std::string::npos) << p.output;
    const ProcessRun u = unpack(dir, packed + " " + out + " /" + roads[i].output);
    EXPECT_EQ(u.output.find("ERROR"), std::string::npos) << u.output;
    outputs.push_back(out);
  }
  ASSERT_TRUE(read_back_all(dir, outputs));
  for (size_t i = 0; i < outputs.size(); ++i) {
    peers::Rgb got;
    ASSERT_TRUE(peers::read_pnm(dir.file(outputs[i] + ".ppm"), &got)) << outputs[i];
    // A wrong size would give 999 here, so the /SQT road must also come back at the full 96 by 64.
    const double straight = compare(got, source).mean;
    EXPECT_LE(straight, roads[i].mean) << roads[i].source << " " << roads[i].options;
    // Upright: far nearer the source than the source upside down.
    EXPECT_LT(2 * straight, compare(got, upside_down(source)).mean) << roads[i].source << " " << roads[i].options;
  }
}

// A batch over a wildcard decodes the good files and reports the bad one.
TEST(UnpackProcess, BatchSkipsABadFile) {
  ScratchDir dir;
  ASSERT_TRUE(peers::write_ppm(dir.file("src.ppm"), peers::test_picture(64, 48)));
  ASSERT_TRUE(peers::run("cd '" + dir.path().string() +
                         "' && cjpeg src.ppm > a.jpg && "
                         "cjpeg -grayscale src.ppm > c.jpg && head -c 700 a.jpg > b.jpg"));
  // The quotes keep the shell from expanding the patterns. *.JPG has to find the lower-case a.jpg,
  // b.jpg and c.jpg.
  const ProcessRun o = unpack(dir, "'*.JPG' '*.TGA' /TGA24");
  EXPECT_EQ(o.status, 18);
  EXPECT_NE(o.output.find("ERROR"), std::string::npos) << o.output;
  EXPECT_NE(o.output.find("b.jpg"), std::string::npos) << o.output;
  // The bad file leaves no target, and the batch visits its three sources only, none of its new files.
  EXPECT_FALSE(std::filesystem::exists(dir.file("b.TGA")));
  size_t visits = 0;
  // The step past each hit keeps find from returning the same place again.
  for (size_t at = 0; (at = o.output.find("Decompressing image file", at)) != std::string::npos; ++at) ++visits;
  EXPECT_EQ(visits, 3u) << o.output;
  // No file with a leading dot may remain, even after the source that failed.
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
  ASSERT_TRUE(read_back_all(dir, {"a.TGA", "c.TGA"}));
  peers::Rgb a, c;
  EXPECT_TRUE(peers::read_pnm(dir.file("a.TGA.ppm"), &a));
  EXPECT_TRUE(peers::read_pnm(dir.file("c.TGA.ppm"), &c));
  EXPECT_EQ(a.width, 64);
  EXPECT_EQ(c.height, 48);
}

}  // namespace
