// Files made by ImageMagick and netpbm, viewed on the TARGA board: the
// board's frame file shows each as Pillow decodes it, at the board's depth.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "display/console/console_wait.h"
#include "display/targa/targa_driver.h"
#include "display/view/view_file.h"
#include "platform/bus/interrupts.h"
#include "platform/machine.h"
#include "platform/screen/screen.h"
#include "tests/support/indexed_records.h"
#include "tests/support/peer_tools.h"
#include "tests/support/scratch_dir.h"

namespace {

using Viewer = ErrorCode (*)(const char*, int16_t, int16_t, int16_t, int16_t);

// The width x height of the board's picture whose bottom-left corner lies
// at column x, line y (board lines count up from the bottom).
peers::Rgb board_part(const peers::Rgb& p, int x, int y, int width, int height) {
  return peers::crop(p, x, p.height - y - height, width, height);
}

// What a board of this depth keeps of a peer's colour.
peers::Rgb as_board_shows(const peers::Rgb& in, const std::string& board) {
  if (board == "16") return peers::kept_bits(in, 5);
  peers::Rgb out = in;
  if (board == "8") {
    for (size_t i = 0; i < out.pixels.size(); i += 3) {
      uint8_t* p = &out.pixels[i];
      p[0] = p[1] = p[2] = static_cast<uint8_t>((p[0] + p[1] + p[2] + 2) / 3);
    }
  }
  return out;
}

class TargaInterop : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::screen_reset();
    for (const char* name : {"IMGPC_TARGA", "IMGPC_FRAMES", "IMGPC_SCREEN"}) unsetenv(name);
    targa_driver_reset();
    platform::machine_start();
  }
  // A fresh machine with the board, writing frames into the directory.
  static void open_board(const std::string& board, const std::string& frames) {
    setenv("IMGPC_TARGA", board.c_str(), 1);
    setenv("IMGPC_FRAMES", frames.c_str(), 1);
    setenv("IMGPC_SCREEN", "none", 1);
    platform::machine_start();
    platform::screen_reset();
    targa_driver_reset();
    ASSERT_TRUE(targa_open());
  }
};

TEST_F(TargaInterop, PeerFilesShowOnTheBoardAsPillowDecodesThem) {
  ScratchDir dir;
  constexpr int kWidth = 160, kHeight = 120;
  const std::string rgb = dir.file("rgb.ppm");
  ASSERT_TRUE(peers::write_ppm(rgb, peers::test_picture(kWidth, kHeight)));
  const std::string im = std::string(peers::kConvert) + " " + rgb;
  struct Case {
    const char* name;  // the file made, whose extension tells the format
    std::string command;
    Viewer viewer;
    const char* board;
  };
  const Case cases[] = {
      {"p8.gif", im + " -colors 200 {out}", view_gif_on_targa, "16"},
      {"rgb24.tga", "ppmtotga -rgb " + rgb + " > {out}", view_tga_on_targa, "32"},
      {"rgb24.tga", "ppmtotga -rgb " + rgb + " > {out}", view_tga_on_targa, "24"},
      {"p1.bmp", im + " -monochrome BMP3:{out}", view_bmp_on_targa, "24"},
      {"p4.bmp", im + " -colors 16 BMP3:{out}", view_bmp_on_targa, "16"},
      {"p4.tif", im + " -colors 16 -type Palette -depth 4 {out}", view_tif_on_targa, "32"},
      {"p1.tif", im + " -monochrome -compress none {out}", view_tif_on_targa, "16"},
      {"p8.pcx", "ppmquant 256 " + rgb + " 2>/dev/null | ppmtopcx -8bit > {out}", view_pcx_on_targa, "8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " on a " + c.board + "-bit board");
    const std::string path = dir.file(c.name);
    std::string command = c.command;
    command.replace(command.find("{out}"), 5, path);
    ASSERT_TRUE(peers::run(command));
    peers::Rgb expected;
    ASSERT_TRUE(pillow_decode(path, &expected));
    const std::string frames = path + "-" + c.board;
    open_board(c.board, frames);
    ASSERT_EQ(c.viewer(path.c_str(), 0, 0, 0, 0), 1);
    console_wait_seconds(0);
    // The board was started and painted before the first wait: one frame.
    peers::Rgb picture;
    ASSERT_TRUE(pillow_decode(frames + "/0001-targa.png", &picture));
    ASSERT_EQ(picture.width, 512);
    ASSERT_EQ(picture.height, 480);
    const peers::Rgb corner = board_part(picture, 0, 0, kWidth, kHeight);
    EXPECT_TRUE(same_picture(corner, as_board_shows(expected, c.board)));
    EXPECT_EQ(peers::lit_samples(picture), peers::lit_samples(corner));  // nothing else on the board
  }
}

// Larger than the board's picture, placed high or right, or scaled past its
// top: the part on the board is the picture's bottom left as Pillow decodes
// it (twice over, as pnmenlarge makes it, when scaled), and nothing else.
TEST_F(TargaInterop, PicturesPastTheBoardsEdgesShowOnlyTheirPartOnIt) {
  ScratchDir dir;
  ASSERT_TRUE(peers::write_ppm(dir.file("big.ppm"), peers::test_picture(1024, 768)));
  ASSERT_TRUE(peers::write_ppm(dir.file("small.ppm"), peers::test_picture(320, 200)));
  const std::string im = std::string(peers::kConvert) + " ";
  ASSERT_TRUE(
      peers::run("cd " + dir.path().string() + " && ppmtotga -rgb big.ppm > big.tga && " + im +
                 "small.ppm BMP3:small.bmp && ppmquant 256 small.ppm 2>/dev/null | ppmtopcx -8bit > small.pcx &&" +
                 " " + im + "small.ppm -colors 200 small.gif && " + im + "small.gif small-gif.ppm && " +
                 "pnmenlarge 2 small-gif.ppm > small-gif-x2.ppm"));
  struct Placed {
    const char* file;
    Viewer viewer;
    int16_t width, height, x, y;  // as the viewer is asked
    const char* peer;             // the picture it should show: the file, or a PPM of the peer's
    int part_width, part_height;
  };
  const Placed cases[] = {
      {"big.tga", view_tga_on_targa, 0, 0, 0, 0, "big.tga", 512, 480},
      {"small.bmp", view_bmp_on_targa, 0, 0, 0, 400, "small.bmp", 320, 80},
      {"small.pcx", view_pcx_on_targa, 0, 0, 400, 400, "small.pcx", 112, 80},
      {"small.gif", view_gif_on_targa, 640, 400, 0, 300, "small-gif-x2.ppm", 512, 180},
  };
  for (const Placed& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string frames = dir.file(std::string("frames-") + c.file);
    open_board("24", frames);
    ASSERT_EQ(c.viewer(dir.file(c.file).c_str(), c.width, c.height, c.x, c.y), 1);
    console_wait_seconds(0);
    peers::Rgb picture, expected;
    ASSERT_TRUE(pillow_decode(frames + "/0001-targa.png", &picture));
    ASSERT_TRUE(pillow_decode(dir.file(c.peer), &expected));
    const peers::Rgb part = board_part(picture, c.x, c.y, c.part_width, c.part_height);
    EXPECT_TRUE(
        same_picture(part, peers::crop(expected, 0, expected.height - c.part_height, c.part_width, c.part_height)));
    EXPECT_EQ(peers::lit_samples(picture), peers::lit_samples(part));
  }
}

}  // namespace
