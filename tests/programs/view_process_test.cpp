// IMGVIEW run as a process over a directory holding every format the library
// reads, each file made by a peer (KORV and JTIF files by IMGPACK): one frame
// file per picture, each the file as a peer decodes it at the display's
// depth, exactly where the display keeps every colour, within the codec's or
// the reduction's error elsewhere; the text screen between and after them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/indexed_records.h"
#include "tests/support/peer_tools.h"
#include "tests/support/process_run.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// IMGVIEW in the directory with these settings (NAME=value), no keyboard.
ProcessRun imgview(const std::string& directory, const std::vector<std::string>& settings,
                   const std::vector<std::string>& arguments) {
  std::string command = "cd " + shell_quoted(directory) + " && env";
  for (const std::string& s : settings) command += " " + shell_quoted(s);
  command += " " + shell_quoted(IMGVIEW_PATH);
  for (const std::string& a : arguments) command += " " + shell_quoted(a);
  return run_process(command + " </dev/null 2>&1");
}

enum class Judge {
  kExact,     // every colour on the screen as the peer decodes it
  kDac,       // a palette file in an 8-bit mode: the DAC's six bits a component
  kCodec,     // a JPEG file: within the codec's error of djpeg's decode
  kOurCodec,  // a KORV or JTIF file, which no peer reads: within the codec's error of its source
};

struct Sample {
  const char* name;  // in name order, as the directory search finds them; IMGPACK names its files in capitals
  int width, height;
  std::string command;  // from {in}, the picture of that size, to {out}
  Judge on_hicolour, on_8_bits;
};

std::string replaced(std::string text, const std::string& in, const std::string& out) {
  for (size_t at; (at = text.find("{in}")) != std::string::npos;) text.replace(at, 4, in);
  for (size_t at; (at = text.find("{out}")) != std::string::npos;) text.replace(at, 5, out);
  return text;
}

// The rectangle of a frame where a picture at position 0, 0 lies: its last
// line on the screen's last row.
peers::Rgb bottom_left(const peers::Rgb& frame, int width, int height) {
  peers::Rgb out{width, height, std::vector<uint8_t>(size_t{3} * width * height)};
  for (int y = 0; y < height; ++y)
    std::copy_n(&frame.pixels[(size_t(frame.height - height + y) * frame.width) * 3], size_t{3} * width,
                &out.pixels[size_t{3} * y * width]);
  return out;
}

// "/0007" for frame 7.
std::string frame_name(size_t n) {
  std::string digits = std::to_string(n);
  return "/" + std::string(4 - std::min<size_t>(4, digits.size()), '0') + digits;
}

peers::Rgb six_bits(peers::Rgb picture) {
  for (uint8_t& c : picture.pixels) c = static_cast<uint8_t>((c >> 2) << 2 | c >> 6);
  return picture;
}

class ViewProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string im = peers::kConvert;
    const std::string pack = std::string(IMGPACK_PATH) + " {in}.tga {out}";
    const std::string batch_run = " >/dev/null; test $? = 18";
    samples_ = {
        {"A.BMP", 200, 150, "ppmtobmp -bpp=24 {in}.ppm > {out} 2>/dev/null", Judge::kExact, Judge::kCodec},
        {"B.BMP", 190, 140, "ppmtobmp -os2 -bpp=24 {in}.ppm > {out} 2>/dev/null", Judge::kExact, Judge::kCodec},
        {"C.CMP", 180, 130, pack + " /PQ1" + batch_run, Judge::kOurCodec, Judge::kOurCodec},
        {"D.GIF", 170, 120, "ppmquant 256 {in}.ppm 2>/dev/null | ppmtogif > {out} 2>/dev/null", Judge::kExact,
         Judge::kDac},
        {"E.JPG", 240, 160, "cjpeg -quality 90 {in}.ppm > {out}", Judge::kCodec, Judge::kCodec},
        {"F.JTF", 160, 110, pack + " /JTIF" + batch_run, Judge::kOurCodec, Judge::kOurCodec},
        {"G.PCX", 150, 100, "ppmquant 256 {in}.ppm 2>/dev/null | ppmtopcx -8bit > {out} 2>/dev/null", Judge::kExact,
         Judge::kDac},
        {"H.TGA", 230, 170, "ppmtotga -rgb {in}.ppm > {out}", Judge::kExact, Judge::kCodec},
        {"I.TIF", 220, 90, im + " {in}.ppm -compress lzw {out}", Judge::kExact, Judge::kCodec},
    };
    for (const Sample& s : samples_) {
      const std::string in = dir_.file(std::string(s.name) + ".src");
      ASSERT_TRUE(peers::run(im + " -size " + std::to_string(s.width) + "x" + std::to_string(s.height) + " -seed " +
                             std::to_string(s.width) + " plasma:fractal -blur 0x1 -depth 8 " + in + ".ppm"));
      ASSERT_TRUE(peers::run("ppmtotga -rgb " + in + ".ppm > " + in + ".tga"));
      ASSERT_TRUE(peers::run("mkdir -p " + dir_.file("pictures") + " && cd " + dir_.file("pictures") + " && " +
                             replaced(s.command, in, s.name)));
    }
  }

  // Judges each picture's frame; the frames after the pictures are text screens.
  void judge_frames(const std::string& frames, bool hicolour) {
    for (size_t i = 0; i < samples_.size(); ++i) {
      const Sample& s = samples_[i];
      SCOPED_TRACE(s.name);
      const std::string number = frame_name(i + 1);
      EXPECT_FALSE(fs::exists(frames + number + ".txt"));
      peers::Rgb frame;
      ASSERT_TRUE(pillow_decode(frames + number + ".png", &frame));
      EXPECT_EQ(frame.width, 640);
      EXPECT_EQ(frame.height, 480);
      const peers::Rgb shown = bottom_left(frame, s.width, s.height);
      const std::string file = dir_.file(std::string("pictures/") + s.name);
      const std::string source = dir_.file(std::string(s.name) + ".src.ppm");
      peers::Rgb peer;
      switch (hicolour ? s.on_hicolour : s.on_8_bits) {
        case Judge::kExact:
          ASSERT_TRUE(pillow_decode(file, &peer));
          EXPECT_TRUE(same_picture(shown, peer));
          break;
        case Judge::kDac:
          ASSERT_TRUE(pillow_decode(file, &peer));
          EXPECT_TRUE(same_picture(shown, six_bits(peer)));
          break;
        case Judge::kCodec: {
          const bool jpeg = std::string(s.name).ends_with(".JPG");
          const std::string djpeg = file + ".ppm";
          ASSERT_TRUE(jpeg ? peers::run("djpeg -ppm " + file + " > " + djpeg) && peers::read_pnm(djpeg, &peer)
                           : pillow_decode(file, &peer));
          const double db = peers::psnr(peer, shown);
          std::cout << s.name << (hicolour ? " in hi-colour: " : " at 8 bits: ") << db << " dB\n";
          EXPECT_GE(db, hicolour ? 40 : 26);
          break;
        }
        case Judge::kOurCodec: {
          ASSERT_TRUE(peers::read_pnm(source, &peer));
          const double db = peers::psnr(peer, shown);
          std::cout << s.name << (hicolour ? " in hi-colour: " : " at 8 bits: ") << db << " dB against its source\n";
          EXPECT_GE(db, hicolour ? 34 : 26);
          break;
        }
      }
    }
  }

  ScratchDir dir_;
  std::vector<Sample> samples_;
};

// On the default machine (R, G, B at 640 x 480) and on an 8-bit SuperVGA; a
// second run whose waits are ended by keys shows the same. Text mode is back
// at the end; the exit status is that of a batch run.
TEST_F(ViewProcess, EveryFormatOneFrameAPicture) {
  struct Run {
    const char* video;
    bool hicolour;
    std::string wait, keys;
  };
  for (const Run& run :
       {Run{"", true, "/T0", ""}, Run{"paradise", false, "/T0", ""}, Run{"", true, "/T99", "abcdefghi"}}) {
    SCOPED_TRACE(std::string(run.video) + " " + run.wait);
    const std::string frames = dir_.file("frames_" + std::string(run.video) + run.wait.substr(1));
    std::vector<std::string> settings = {"IMGPC_CLOCK=virtual", "IMGPC_SCREEN=none", "IMGPC_FRAMES=" + frames,
                                         "IMGPC_KEYS=" + run.keys, "IMGPC_TARGA=none"};
    if (*run.video != '\0') settings.push_back(std::string("IMGPC_VIDEO=") + run.video);
    const ProcessRun f = imgview(dir_.file("pictures"), settings, {"*.*", run.wait});
    EXPECT_EQ(f.status, 18) << f.output;
    judge_frames(frames, run.hicolour);
    // After the pictures only the text screen the program came back to.
    std::ifstream text(frames + frame_name(samples_.size() + 1) + ".txt");
    std::string first_line;
    std::getline(text, first_line);
    EXPECT_TRUE(first_line.starts_with("mode 03h page 0")) << first_line;
    EXPECT_FALSE(fs::exists(frames + frame_name(samples_.size() + 2) + ".png"));
  }
}

// A view that fails shows its message on the text screen, where it can be
// read; once the program has ended, the last one stays on standard output
// (a pipe here), as it stays on a DOS screen.
TEST_F(ViewProcess, AFailedViewsMessageIsOnTheTextScreen) {
  dir_.write("pictures/cut.jpg", std::string("\xFF\xD8\xFF\xC0\x00\x0B\x08\x00\x10\x00\x10\x01", 12));
  dir_.write("pictures/notes.txt", "not a picture\n");
  const std::string frames = dir_.file("cut_frames");
  const ProcessRun f =
      imgview(dir_.file("pictures"),
              {"IMGPC_CLOCK=virtual", "IMGPC_SCREEN=none", "IMGPC_FRAMES=" + frames, "IMGPC_KEYS="}, {"cut.jpg"});
  EXPECT_EQ(f.status, 18);
  const std::string screen = file_bytes<std::string>(frames + "/0001.txt");
  EXPECT_NE(screen.find("\nERROR -34 VIEWING IMAGE FILE cut.jpg\n"), std::string::npos) << screen;
  const std::string title = "\nDOS - File to screen software deompression utility Version 4.0\n";
  EXPECT_EQ(f.output, title + "ERROR -34 VIEWING IMAGE FILE cut.jpg\n");
  const ProcessRun text = imgview(dir_.file("pictures"), {"IMGPC_CLOCK=virtual", "IMGPC_SCREEN=none"}, {"notes.txt"});
  EXPECT_EQ(text.status, 18);
  EXPECT_EQ(text.output,
            "\a" + title + "ERROR -9 VIEWING IMAGE FILE notes.txt\nIMGVIEW: error opening file notes.txt\n");
}

// The text a run left: its text frames, then standard output (where the
// console goes on a machine without a screen).
std::string shown_text(const std::string& frames, const ProcessRun& run) {
  std::string text;
  std::error_code ignored;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(frames, ignored)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files)
    if (f.extension() == ".txt") text += file_bytes<std::string>(f);
  return text + run.output;
}

// Without a VGA (an EGA, a CGA, a monochrome adapter, none, or a VGA whose
// BIOS does not say it is one) a TGA and a JPEG file made by netpbm and
// libjpeg each get their error line, and no graphics screen comes up.
TEST(ViewProcessNoVga, EveryFileSaysItCannotBeShown) {
  ScratchDir dir;
  ASSERT_TRUE(peers::write_ppm(dir.file("src.ppm"), peers::test_picture(64, 48)));
  fs::create_directory(dir.file("pictures"));
  ASSERT_TRUE(peers::run("cd " + shell_quoted(dir.path().string()) +
                         " && ppmtotga -rgb src.ppm > pictures/a.tga && cjpeg src.ppm > pictures/b.jpg"));
  for (const char* machine : {"ega", "cga", "mono", "none", "vga-early"}) {
    SCOPED_TRACE(machine);
    const std::string frames = dir.file(std::string("frames_") + machine);
    const ProcessRun run = imgview(dir.file("pictures"),
                                   {"IMGPC_CLOCK=virtual", "IMGPC_SCREEN=none", "IMGPC_FRAMES=" + frames,
                                    "IMGPC_KEYS=", "IMGPC_TARGA=none", std::string("IMGPC_VIDEO=") + machine},
                                   {"*.*", "/T0"});
    EXPECT_EQ(run.status, 18) << run.output;
    const std::string text = shown_text(frames, run);
    EXPECT_NE(text.find("ERROR -13 VIEWING IMAGE FILE a.tga"), std::string::npos) << text;
    EXPECT_NE(text.find("ERROR -13 VIEWING IMAGE FILE b.jpg"), std::string::npos) << text;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(frames, ignored)) {
      if (entry.path().extension() == ".png") {
        EXPECT_TRUE(fs::exists(fs::path(entry.path()).replace_extension(".txt"))) << entry.path();
      }
    }
  }
}

// Pillow's grey and alpha TGA files (types 3 and 11) and an LZW TIFF cut 8
// rows short by tiffset, whose one strip runs past the image, each show as
// the peers decode them on the default machine (R, G, B at 640 x 480): the
// grey channel, and tiff2rgba's rows.
TEST(ViewProcessFiles, GreyAlphaTgaAndOverRunningTiffShowAsThePeersDecode) {
  ScratchDir dir;
  ASSERT_TRUE(peers::write_ppm(dir.file("src.ppm"), peers::test_picture(97, 61)));
  // Two different pictures: a frame file is written only when the screen changes.
  const std::string la =
      "/usr/bin/python3 -c \"from PIL import Image, ImageOps; l = Image.open('src.ppm').convert('L'); "
      "l = {in}; Image.merge('LA', (l, l.rotate(90))).save(";
  ASSERT_TRUE(peers::run("cd '" + dir.path().string() + "' && mkdir pictures && " + replaced(la, "l", "") +
                         "'pictures/a.tga')\" && " + replaced(la, "ImageOps.mirror(l)", "") +
                         "'pictures/b.tga', compression='tga_rle')\" && /usr/bin/convert src.ppm -compress LZW "
                         "-define tiff:rows-per-strip=61 pictures/c.tif && tiffset -s 257 53 pictures/c.tif && "
                         "tiff2rgba -n -c none pictures/c.tif c.rgba.tif 2>/dev/null"));
  const std::string frames = dir.file("frames");
  const ProcessRun f =
      imgview(dir.file("pictures"),
              {"IMGPC_CLOCK=virtual", "IMGPC_SCREEN=none", "IMGPC_FRAMES=" + frames, "IMGPC_KEYS=", "IMGPC_TARGA=none",
               "IMGPC_VIDEO=paradise", "IMGPC_VIDEO_VARIANT=speedstar", "IMGPC_VIDEO_KB=1024"},
              {"*.*", "/T0"});
  EXPECT_EQ(f.status, 18) << f.output;
  EXPECT_EQ(f.output.find("ERROR"), std::string::npos) << f.output;
  const std::string grey = "from PIL import Image\nImage.open('{in}').getchannel('L').convert('RGB').save('{out}')\n";
  const std::pair<std::string, int> pictures[] = {{"a.tga", 61}, {"b.tga", 61}, {"c.tif", 53}};
  for (size_t i = 0; i < 3; ++i) {
    const auto& [name, height] = pictures[i];
    SCOPED_TRACE(name);
    peers::Rgb frame, peer;
    ASSERT_TRUE(pillow_decode(frames + frame_name(i + 1) + ".png", &frame));
    if (name.ends_with(".tga")) {
      const std::string ppm = dir.file(name + ".ppm");
      ASSERT_TRUE(peers::python(replaced(grey, dir.file("pictures/" + name), ppm)));
      ASSERT_TRUE(peers::read_pnm(ppm, &peer));
    } else {
      ASSERT_TRUE(pillow_decode(dir.file("c.rgba.tif"), &peer));
    }
    EXPECT_TRUE(same_picture(bottom_left(frame, 97, height), peer));
  }
}

TEST(ViewProcessOptions, BadOptionsAndAMissingBoardEndTheProgramWithZero) {
  ScratchDir dir;
  const ProcessRun bad = imgview(dir.path(), {"IMGPC_CLOCK=virtual", "IMGPC_KEYS="}, {"*.*", "/x0"});
  EXPECT_EQ(bad.status, 0);
  EXPECT_TRUE(bad.output.starts_with("\nDOS - File to screen software deompression utility Version 4.0\nUSEAGE:"));
  EXPECT_TRUE(bad.output.ends_with("for the selected image file\n\n\nBAD COMMAND /X0\n")) << bad.output;
  const ProcessRun board = imgview(dir.path(), {"IMGPC_CLOCK=virtual", "IMGPC_TARGA=none"}, {"*.*", "/TA"});
  EXPECT_EQ(board.status, 0);
  EXPECT_EQ(board.output, "TARGA Initialization error\n\n");
}

}  // namespace
