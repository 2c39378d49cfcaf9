// JFIF files of the control layer against libjpeg-turbo and ImageMagick:
// djpeg reads what we write, we read what cjpeg and convert write, within a
// small tolerance of djpeg's own integer decode without smoothing.
#include <gtest/gtest.h>

#include <string>

#include "tests/codec/codec_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/peer_tools.h"
#include "tests/support/scratch_dir.h"

namespace {

// Checks JFIF files in both directions: ours decoded by djpeg, and those of cjpeg, ImageMagick and
// Pillow decoded by our reader. The tests meet in expect_close_to_djpeg, which sends one file
// through both decoders and bounds the pixel difference. Comparing two decodes of the same file
// leaves out the coding loss; the test of our writer also compares with the source picture. The
// last test holds codings the reader must refuse.
std::string temp(const std::string& name) { return process_scratch_file("jfif_interop_" + name); }

// Our pixels are B, G, R (or grey); the peers' R, G, B.
Pixels from_rgb(const peers::Rgb& rgb, uint16_t bytes) {
  Pixels p{static_cast<uint16_t>(rgb.width), static_cast<uint16_t>(rgb.height), bytes,
           std::vector<uint8_t>(size_t(rgb.width) * rgb.height * bytes)};
  for (size_t i = 0; i < size_t(rgb.width) * rgb.height; ++i) {
    const uint8_t* s = &rgb.pixels[3 * i];
    // Grey takes the red value with no weighting, which is right for pictures whose three channels
    // are equal, as grey_of makes them.
    if (bytes == 1) p.data[i] = s[0];
    else p.data[3 * i] = s[2], p.data[3 * i + 1] = s[1], p.data[3 * i + 2] = s[0];
  }
  return p;
}

// The test picture with blue replaced by the mean of red and blue, rounded down: red 200 and blue
// 0 give blue 100. Pixels are changed one by one, not mixed with their neighbours.
peers::Rgb picture(int w, int h) {
  peers::Rgb rgb = peers::test_picture(w, h);
  // Smooth the hard checkerboard a little so that subsampling errors stay readable.
  for (size_t i = 0; i < rgb.pixels.size(); i += 3)
    rgb.pixels[i + 2] = static_cast<uint8_t>((rgb.pixels[i + 2] + rgb.pixels[i]) / 2);
  return rgb;
}

// Copies red over green and blue. The picture comes in by value, so the caller's own stays in
// colour.
peers::Rgb grey_of(peers::Rgb rgb) {
  for (size_t i = 0; i < rgb.pixels.size(); i += 3) rgb.pixels[i + 1] = rgb.pixels[i + 2] = rgb.pixels[i];
  return rgb;
}

class JfifInterop : public CodecFixture {};

// Decodes a file with our reader and with djpeg -nosmooth -dct int; compares.
void expect_close_to_djpeg(const std::string& file, bool grey) {
  // Without -nosmooth djpeg would interpolate subsampled chrominance, and the bounds below would
  // measure that filter too. A failed ASSERT in this helper leaves the helper alone; the calling
  // test goes on.
  ASSERT_TRUE(peers::run("djpeg -nosmooth -dct int -pnm -outfile " + temp("peer.pnm") + " " + file));
  peers::Rgb expected;
  ASSERT_TRUE(peers::read_pnm(temp("peer.pnm"), &expected));
  Pixels ours;
  RunOptions o;
  // Three bytes per pixel are asked for grey files too, to match from_rgb(expected, 3) in the
  // comparison.
  ASSERT_EQ(decompress_bytes(file_bytes(file), 3, o, &ours), 0);
  if (grey) { EXPECT_EQ(codec_driver.components, 1); }
  const PixelDifference d = difference(from_rgb(expected, 3), ours);
  EXPECT_LE(d.worst, 3);
  EXPECT_LT(d.mean, 0.5);
}

TEST_F(JfifInterop, DjpegDecodesOurFilesTheRightWayUp) {
  struct Case {
    const char* name;
    uint16_t bytes, h, v;
    double mean;  // against the source: subsampled chrominance costs some
  };
  const Case cases[] = {{"h1v1", 3, 1, 1, 3.0}, {"h2v1", 3, 2, 1, 6.0}, {"h2v2", 3, 2, 2, 8.0}, {"grey", 1, 1, 1, 1.0}};
  const peers::Rgb source = picture(123, 67);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const peers::Rgb expected = c.bytes == 1 ? grey_of(source) : source;
    Pixels img = from_rgb(expected, c.bytes);
    RunOptions o;
    o.sampling_h = c.h;
    o.sampling_v = c.v;
    o.qfactor = 5;
    std::vector<uint8_t> bytes;
    ASSERT_EQ(compress_pixels(img, o, &bytes), 0);
    write_file_bytes(temp("ours.jpg"), bytes);
    ASSERT_TRUE(peers::run("djpeg -pnm -outfile " + temp("ours.pnm") + " " + temp("ours.jpg")));
    peers::Rgb decoded;
    ASSERT_TRUE(peers::read_pnm(temp("ours.pnm"), &decoded));
    // The comparison with the source catches a picture written upside down or with channels
    // swapped, on which two decoders of the same file would agree. The bound grows with the
    // subsampling, from 3.0 for h1v1 to 8.0 for h2v2.
    EXPECT_LT(difference(from_rgb(expected, 3), from_rgb(decoded, 3)).mean, c.mean);
    // The same file, decoded by both without smoothing, agrees pixel for pixel within rounding.
    expect_close_to_djpeg(temp("ours.jpg"), c.bytes == 1);
  }
}

TEST_F(JfifInterop, OurReaderDecodesCjpegFiles) {
  write_file_bytes(temp("source.ppm"), {});
  ASSERT_TRUE(peers::write_ppm(temp("source.ppm"), picture(101, 75)));
  // A plain number after -restart counts MCU rows, one with B counts MCUs. At cjpeg's default 2x2
  // sampling a row of 101 pixels is 7 MCUs, so 3B puts markers inside rows and lets intervals run
  // across row ends.
  const char* options[] = {"",
                           "-sample 1x1",
                           "-sample 2x1",
                           "-sample 2x2 -quality 95",
                           "-grayscale",
                           "-optimize",
                           "-restart 1",
                           "-restart 2",
                           "-restart 3B",
                           "-restart 1B",
                           "-restart 5B -sample 1x1",
                           "-restart 7B -grayscale"};
  for (const char* option : options) {
    SCOPED_TRACE(option);
    // The fixture is set up once per test, not once per pass, so the loop resets the codec itself
    // between files.
    codec_reset();
    ASSERT_TRUE(peers::run(std::string("cjpeg -baseline ") + option + " -outfile " + temp("peer.jpg") + " " +
                           temp("source.ppm")));
    expect_close_to_djpeg(temp("peer.jpg"), std::string(option).find("gray") != std::string::npos);
  }
}

TEST_F(JfifInterop, OurReaderDecodesImageMagickFiles) {
  ASSERT_TRUE(peers::write_ppm(temp("magick.ppm"), picture(90, 61)));
  for (const char* option : {"-quality 90", "-quality 60 -sampling-factor 1x1", "-colorspace Gray"}) {
    SCOPED_TRACE(option);
    codec_reset();
    ASSERT_TRUE(
        peers::run(std::string(peers::kConvert) + " " + temp("magick.ppm") + " " + option + " " + temp("magick.jpg")));
    // False leaves out just the component check; the file made with -colorspace Gray is still
    // compared pixel by pixel.
    expect_close_to_djpeg(temp("magick.jpg"), false);
  }
}

TEST_F(JfifInterop, OurReaderDecodesPillowFiles) {
  ASSERT_TRUE(peers::write_ppm(temp("pil.ppm"), picture(83, 47)));
  // Keyword arguments pasted into Pillow's save call; subsampling=0 is 4:4:4 and 1 is 4:2:2.
  const char* saves[] = {"quality=85", "quality=95, subsampling=0", "quality=70, subsampling=1, optimize=True",
                         "quality=90, restart_marker_blocks=3"};
  for (const char* save : saves) {
    SCOPED_TRACE(save);
    codec_reset();
    ASSERT_TRUE(peers::python("from PIL import Image\nImage.open('" + temp("pil.ppm") + "').save('" + temp("pil.jpg") +
                              "', " + save + ")\n"));
    expect_close_to_djpeg(temp("pil.jpg"), false);
  }
}

TEST_F(JfifInterop, UnsupportedCodingIsRefusedCleanly) {
  ASSERT_TRUE(peers::write_ppm(temp("refuse.ppm"), picture(40, 24)));
  ASSERT_TRUE(peers::run("cjpeg -outfile " + temp("base.jpg") + " " + temp("refuse.ppm")));
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  ASSERT_TRUE(peers::run("cjpeg -progressive -outfile " + temp("prog.jpg") + " " + temp("refuse.ppm")));
  files.emplace_back("progressive", file_bytes(temp("prog.jpg")));
  // An if and not an ASSERT: where cjpeg is built without arithmetic coding the command fails and
  // this case is left out.
  if (peers::run("cjpeg -arithmetic -outfile " + temp("arith.jpg") + " " + temp("refuse.ppm")))
    files.emplace_back("arithmetic", file_bytes(temp("arith.jpg")));
  ASSERT_TRUE(
      peers::run(std::string(peers::kConvert) + " " + temp("refuse.ppm") + " -colorspace CMYK " + temp("cmyk.jpg")));
  files.emplace_back("cmyk", file_bytes(temp("cmyk.jpg")));
  // A 12-bit frame: the precision byte of an otherwise valid file.
  std::vector<uint8_t> twelve = file_bytes(temp("base.jpg"));
  // After the baseline frame marker FF C0 come two length bytes and then the precision, hence i +
  // 4, which the loop condition keeps inside the file. The break limits the change to the first
  // match.
  for (size_t i = 0; i + 4 < twelve.size(); ++i)
    if (twelve[i] == 0xFF && twelve[i + 1] == 0xC0) {
      twelve[i + 4] = 12;
      break;
    }
  files.emplace_back("12-bit", twelve);
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    codec_reset();
    Pixels out;
    RunOptions o;
    EXPECT_EQ(decompress_bytes(bytes, 3, o, &out), ERR_BAD_FORMAT);
  }
}

}  // namespace
