// Files made by ImageMagick and netpbm, viewed on the TARGA board: the
// board's frame file shows each as Pillow decodes it, at the board's depth.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "display/console_wait.h"
#include "display/targa_driver.h"
#include "display/view_file.h"
#include "platform/interrupts.h"
#include "platform/screen.h"
#include "tests/support/indexed_records.h"
#include "tests/support/peer_tools.h"
#include "tests/support/scratch_dir.h"

namespace {

using Viewer = ErrorCode (*)(const char*, int16_t, int16_t, int16_t, int16_t);

// The bottom-left width x height of the board's picture, where an image
// at position 0, 0 lies.
peers::Rgb picture_corner(const peers::Rgb& p, int width, int height) {
  peers::Rgb out{width, height, std::vector<uint8_t>(size_t{3} * width * height)};
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = &p.pixels[(size_t(p.height) - height + y) * p.width * 3];
    std::copy(row, row + 3 * width, &out.pixels[size_t{3} * y * width]);
  }
  return out;
}

// What a board of this depth keeps of a peer's colour.
peers::Rgb as_board_shows(const peers::Rgb& in, const std::string& board) {
  peers::Rgb out = in;
  for (size_t i = 0; i < out.pixels.size(); i += 3) {
    uint8_t* p = &out.pixels[i];
    if (board == "16") {
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] >> 3) << 3 | p[c] >> 5);
    } else if (board == "8") {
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
    platform::machine_reset();
  }
  // A fresh machine with the board, writing frames into the directory.
  static void open_board(const std::string& board, const std::string& frames) {
    setenv("IMGPC_TARGA", board.c_str(), 1);
    setenv("IMGPC_FRAMES", frames.c_str(), 1);
    setenv("IMGPC_SCREEN", "none", 1);
    platform::machine_reset();
    platform::screen_reset();
    targa_driver_reset();
    ASSERT_EQ(targa_open(), 1);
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
    EXPECT_TRUE(same_picture(picture_corner(picture, kWidth, kHeight), as_board_shows(expected, c.board)));
    // Nothing else on the board.
    size_t lit = 0;
    for (uint8_t v : picture.pixels) lit += v != 0;
    size_t inside = 0;
    for (uint8_t v : picture_corner(picture, kWidth, kHeight).pixels) inside += v != 0;
    EXPECT_EQ(lit, inside);
  }
}

}  // namespace
