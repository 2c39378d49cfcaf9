// IMGVIEW /TA run as a process on files the peers wrote: a picture larger
// than the board's, or placed high or right, shows its part on the board as
// the peer decodes it and nothing else; the board's window over the EMS page
// frame's segment shows the same as at A000h; TARGA switch settings where no
// board can be, and a window no segment can be found for, end the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/indexed_records.h"
#include "tests/support/peer_tools.h"
#include "tests/support/process_run.h"
#include "tests/support/scratch_dir.h"

namespace {

class ViewTarga : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto [name, width, height] : {std::tuple{"big", 1024, 768}, {"small", 320, 200}, {"tall", 200, 600}})
      ASSERT_TRUE(peers::write_ppm(dir_.file(std::string(name) + ".ppm"), peers::test_picture(width, height)));
  }
  void make(const std::string& command) { ASSERT_TRUE(peers::run("cd '" + dir_.path().string() + "' && " + command)); }

  // IMGVIEW on one file, onto the board; settings are NAME=value words.
  ProcessRun imgview(const std::string& arguments, const std::string& settings) {
    return run_process("cd '" + dir_.path().string() + "' && env IMGPC_CLOCK=virtual IMGPC_SCREEN=none " + settings +
                       " " + shell_quoted(IMGVIEW_PATH) + " " + arguments + " </dev/null 2>&1");
  }
  // The board's picture after IMGVIEW showed the file (its first frame file).
  peers::Rgb board_after(const std::string& file, const std::string& options, const std::string& board) {
    const std::string frames = dir_.file("frames-" + std::to_string(++runs_));
    const ProcessRun run = imgview(file + " /TA /T0 " + options, "IMGPC_TARGA=" + board + " IMGPC_FRAMES=" + frames);
    EXPECT_EQ(run.status, 18) << run.output;
    peers::Rgb picture;
    EXPECT_TRUE(pillow_decode(frames + "/0001-targa.png", &picture));
    return picture;
  }
  peers::Rgb peer(const std::string& name) {
    peers::Rgb image;
    EXPECT_TRUE(name.ends_with(".ppm") ? peers::read_pnm(dir_.file(name), &image)
                                       : pillow_decode(dir_.file(name), &image));
    return image;
  }

  ScratchDir dir_;
  int runs_ = 0;
};

// Board lines count up from the bottom: a picture at x, y shows its bottom
// left, as much as lies below line 480 and left of column 512.
TEST_F(ViewTarga, APictureShowsOnlyItsPartOnTheBoard) {
  const std::string im = std::string(peers::kConvert) + " ";
  make("ppmtotga -rgb big.ppm > big.tga && " + im + "small.ppm BMP3:small.bmp && " + im +
       "tall.ppm -colors 200 tall.gif && " + peers::kPython +
       " -c \"from PIL import Image; Image.open('small.ppm').save('small.tif')\" && "
       "cjpeg -quality 95 -sample 1x1 small.ppm > small.jpg && djpeg -pnm small.jpg > small-djpeg.ppm");
  struct Placed {
    const char* file;
    const char* options;
    const char* peer;  // the peer's decode of the file
    int x, y;
    bool codec;  // decoded straight to the board: within the codec's error of djpeg's
  };
  const Placed cases[] = {
      {"big.tga", "", "big.tga", 0, 0, false},
      {"small.bmp", "/Y400", "small.bmp", 0, 400, false},
      {"small.tif", "/X400 /Y400", "small.tif", 400, 400, false},
      {"tall.gif", "/X400", "tall.gif", 400, 0, false},
      {"small.jpg", "/X400 /Y400", "small-djpeg.ppm", 400, 400, true},
  };
  for (const Placed& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.options);
    const peers::Rgb board = board_after(c.file, c.options, "24");
    ASSERT_EQ(board.width, 512);
    ASSERT_EQ(board.height, 480);
    const peers::Rgb image = peer(c.peer);
    const int w = std::min(image.width, 512 - c.x), h = std::min(image.height, 480 - c.y);
    const peers::Rgb part = peers::crop(board, c.x, 480 - c.y - h, w, h);
    const peers::Rgb want = peers::crop(image, 0, image.height - h, w, h);
    if (c.codec) EXPECT_GT(peers::psnr(part, want), 40.0);
    else EXPECT_TRUE(same_picture(part, want));
    EXPECT_EQ(peers::lit_samples(board), peers::lit_samples(part));  // nothing below or beside it
  }
}

// Pictures of 64 KB and more are kept in EMS, whose page frame is at D000h
// unless the board's window takes that segment.
TEST_F(ViewTarga, TheBoardsWindowOverTheEmsFrameShowsWhatItShowsAtA000) {
  make("ppmtotga -rgb big.ppm > big.tga && " + std::string(peers::kConvert) + " small.ppm BMP3:small.bmp");
  for (const char* file : {"big.tga", "small.bmp"}) {
    SCOPED_TRACE(file);
    const peers::Rgb at_a000 = board_after(file, "/Y100", "16,2F0,A000");
    const peers::Rgb at_d000 = board_after(file, "/Y100", "16,2F0,D000");
    ASSERT_EQ(at_a000.height, 480);
    EXPECT_TRUE(same_picture(at_d000, at_a000));
    // The board keeps 5 bits a component of the peer's picture.
    const peers::Rgb image = peers::kept_bits(peer(file), 5);
    const int w = std::min(image.width, 512), h = std::min(image.height, 380);
    EXPECT_TRUE(same_picture(peers::crop(at_a000, 0, 380 - h, w, h), peers::crop(image, 0, image.height - h, w, h)));
  }
}

TEST_F(ViewTarga, SettingsWhereNoBoardCanBeEndTheProgram) {
  // Each repeated digit counts: these sums lie outside the board's I/O bases
  // (200h-2F0h) or its segments (8000h-F000h), while a board sits at 220h, A000h.
  for (const char* targa : {"5555", "2237", "88888888888888888"}) {
    SCOPED_TRACE(targa);
    const ProcessRun run = imgview("small.ppm /TA", std::string("TARGA=") + targa);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "TARGA Initialization error\n\n");
  }
  // A window over the VGA's ROM, which cannot move.
  const ProcessRun rom = imgview("small.ppm /TA", "IMGPC_TARGA=16,220,C000");
  EXPECT_EQ(rom.status, 120);
  EXPECT_EQ(rom.output,
            "stand-in PC: the TARGA board's window (IMGPC_TARGA=16,220,C000) and the video ROM (IMGPC_VIDEO) claim "
            "the same addresses, C0000h-C7FFFh; change one of the two settings\n");
}

}  // namespace
