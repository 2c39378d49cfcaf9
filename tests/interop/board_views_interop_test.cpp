// Every display board and variation, at its own memory, 512 KB and 256 KB,
// under each of IMGVIEW's resolution options: a small picture made by a peer
// (an 8-bit GIF, a 24-bit TGA, a JPEG) is viewed at the bottom-left as
// IMGVIEW views it, and its frame file shows the peer's decode there, at the
// display's depth, with nothing anywhere else: no mode is set whose picture
// the board cannot hold, so no row wraps over the top of the screen. The
// screen each view ends on is kept in board_views_table.txt, one test a
// board. (A vga-early board has no VGA the library can use: another test's.)
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <fstream>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "codec/codec.h"
#include "codec/drivers/screen_doors.h"
#include "core/errors.h"
#include "display/vga/display_settings.h"
#include "display/view/svga_mode.h"
#include "display/console/text_console.h"
#include "display/view/view_file.h"
#include "platform/screen/screen.h"
#include "platform/video/vga.h"
#include "tests/display/adapter_fixture.h"
#include "tests/support/indexed_records.h"
#include "tests/support/peer_tools.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/screen_frames.h"

// A board in a test's messages by its settings.
static void PrintTo(const Board& b, std::ostream* os) {
  *os << b.name << (*b.kb != '\0' ? " " : "") << b.kb << (*b.revision != '\0' ? " revision " : "") << b.revision
      << (*b.variant != '\0' ? " " : "") << b.variant;
}

namespace {

constexpr int kWidth = 80, kHeight = 48;

// The paradise board with the speedstar variation is also the machine a
// user gets without IMGPC_VIDEO.
const Board kBoards[] = {
    {"vga"},
    {"tseng3000"},
    {"tseng4000"},
    {"tseng4000", "", "", "sierra"},
    {"tseng4000", "", "", "sierra,genoa-16m"},
    {"ati"},
    {"ati", "", "", "hicolor"},
    {"ati", "", "", "everex-bios"},
    {"paradise"},
    {"paradise", "", "", "speedstar"},
    {"video7"},
    {"trident"},
    {"trident", "", "", "hicolor"},
    {"trident", "", "2"},
    {"chip7"},
    {"chip8"},
    {"chipstech"},
    {"chip10"},
    {"everex"},
    {"everex", "", "", "hicolor"},
    {"genoa"},
    {"chip13"},
    {"oak"},
    {"xga"},
    {"vesa"},
    {"chip17"},
};

struct Option {
  const char* text;
  int16_t index;
};
const Option kOptions[] = {
    {"/V320", VGA_RES_320X200}, {"/V640", VGA_RES_640X480}, {"/V800", VGA_RES_800X600}, {"/V1024", VGA_RES_1024X768}};

struct Picture {
  const char* name;
  ErrorCode (*view)(const char* path);
  peers::Rgb decoded;  // the peer's
};

std::string board_name(const Board& b) {
  std::string name = b.name;
  if (*b.revision != '\0') name += " revision " + std::string(b.revision);
  if (*b.variant != '\0') name += " " + std::string(b.variant);
  return name;
}

class BoardViewsInterop : public AdapterTest {
 protected:
  void TearDown() override {
    platform::screen_reset();
    unsetenv("IMGPC_FRAMES");
    codec_reset();
    AdapterTest::TearDown();
  }

  // Made by netpbm and libjpeg-turbo from the test picture, with each
  // peer's decode: giftopnm's, the source itself (ppmtotga stores it as it
  // is), djpeg's.
  void make_pictures() {
    const std::string ppm = dir_.file("source.ppm");
    const peers::Rgb source = peers::test_picture(kWidth, kHeight);
    ASSERT_TRUE(peers::write_ppm(ppm, source));
    const std::string gif = dir_.file("p8.gif"), tga = dir_.file("p24.tga"), jpg = dir_.file("p.jpg");
    ASSERT_TRUE(peers::run("ppmquant 256 " + ppm + " 2>/dev/null | ppmtogif > " + gif + " 2>/dev/null"));
    ASSERT_TRUE(peers::run("ppmtotga -rgb " + ppm + " > " + tga));
    ASSERT_TRUE(peers::run("cjpeg -quality 90 " + ppm + " > " + jpg));
    peers::Rgb gif_decoded, jpg_decoded;
    ASSERT_TRUE(netpbm_decode("giftopnm", gif, &gif_decoded));
    // Our decoder widens the chroma as djpeg's plain upsampling does.
    ASSERT_TRUE(netpbm_decode("djpeg -nosmooth -pnm", jpg, &jpg_decoded));
    pictures_.push_back({"gif", [](const char* p) { return view_gif_on_vga(p, 0, 0, 0, 0); }, gif_decoded});
    pictures_.push_back({"tga", [](const char* p) { return view_tga_on_vga(p, 0, 0, 0, 0); }, source});
    pictures_.push_back({"jpg", [](const char* p) { return decompress_to_vga(p, 0, 0); }, jpg_decoded});
    paths_ = {gif, tga, jpg};
  }

  // One view as IMGVIEW makes it: the text mode back, the file shown, a
  // wait; the frame file that wait wrote.
  peers::Rgb view(const Picture& picture, const std::string& path) {
    const std::string frames = dir_.file("frames" + std::to_string(++views_));
    setenv("IMGPC_FRAMES", frames.c_str(), 1);
    platform::screen_reset();
    console_set_video_mode(3, 0);
    EXPECT_EQ(picture.view(path.c_str()), ERR_OK);
    platform::screen_wait_point();
    peers::Rgb frame;
    EXPECT_TRUE(read_frame_png(frames + "/0001.png", &frame));
    return frame;
  }

  // The picture's place on the frame against the peer's decode: the same
  // pixels at the display's depth where the picture is shown as it is; a
  // PSNR bound where it was reduced to 256 colours or is our JPEG decode.
  void judge(const Picture& picture, const peers::Rgb& frame, int bpp) {
    ASSERT_GE(frame.width, kWidth);
    ASSERT_GE(frame.height, kHeight);
    EXPECT_TRUE(rest_untouched(frame, 0, 0, kWidth, kHeight)) << "something beside the picture";
    const peers::Rgb shown = region(frame, 0, 0, kWidth, kHeight);
    const peers::Rgb expected = as_shown(picture.decoded, bpp);
    const std::string name = picture.name;
    if (name == "gif" || (name == "tga" && bpp > 8)) {
      EXPECT_TRUE(same_picture(shown, expected));
      return;
    }
    const double db = peers::psnr(expected, shown);
    EXPECT_GE(db, name == "jpg" && bpp > 8 ? 40.0 : 24.0);
  }

  ScratchDir dir_;
  std::vector<Picture> pictures_;
  std::vector<std::string> paths_;
  int views_ = 0;
};

// The rows of the kept table that begin with this prefix.
std::string kept_rows(const std::string& prefix) {
  std::ifstream in(IMG_SOURCE_DIR "/tests/interop/board_views_table.txt");
  std::string rows;
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) rows += line + "\n";
  return rows;
}

// The board's name as a test's: letters, digits and underscores.
std::string test_name(const Board& board) {
  std::string name = board_name(board);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

class EveryBoard : public BoardViewsInterop, public ::testing::WithParamInterface<Board> {};

TEST_P(EveryBoard, ShowsAPictureAtTheBottomLeftOfAModeItHolds) {
  make_pictures();
  const Board& board = GetParam();
  const std::string prefix = board_name(board) + " |";
  std::string rows;
  for (const char* kb : {"", "512", "256"}) {
    for (const Option& option : kOptions) {
      const std::string row = prefix + " " + (*kb == '\0' ? "-" : kb) + " " + option.text;
      SCOPED_TRACE(row);
      use_board({board.name, kb, board.revision, board.variant});
      vga_set_resolution(option.index);
      rows += row;
      for (size_t i = 0; i < pictures_.size(); ++i) {
        SCOPED_TRACE(pictures_[i].name);
        const peers::Rgb frame = view(pictures_[i], paths_[i]);
        const int bpp = vga_display_bpp;
        rows += " | " + std::string(pictures_[i].name) + " " + std::to_string(frame.width) + "x" +
                std::to_string(frame.height) + "x" + std::to_string(bpp);
        // The mode on the screen lies within video memory.
        EXPECT_LE(uint64_t{static_cast<uint64_t>(frame.width)} * frame.height * (bpp / 8),
                  platform::vga().memory.size());
        judge(pictures_[i], frame, bpp);
      }
      rows += "\n";
    }
  }
  if (rows != kept_rows(prefix)) {
    const std::string out = ::testing::TempDir() + "board_views_" + test_name(board) + ".txt";
    std::ofstream(out) << rows;
    ADD_FAILURE() << "the screens differ from tests/interop/board_views_table.txt; this run's rows are " << out;
  }
}

// 16 x 12 blocks of a colour each: few enough colours for a GIF file as
// they are, and every block's edges show where scaling puts them.
peers::Rgb blocks(int width, int height) {
  peers::Rgb p{width, height, std::vector<uint8_t>(size_t{3} * width * height)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int bx = x * 16 / width, by = y * 12 / height;
      uint8_t* q = &p.pixels[(size_t(y) * width + x) * 3];
      q[0] = static_cast<uint8_t>(bx * 16);
      q[1] = static_cast<uint8_t>(by * 21);
      q[2] = (bx + by) % 2 != 0 ? 200 : 40;
    }
  return p;
}

// A file as large as the screen, or larger, on the boards whose mode
// choice once disagreed with their limits: chip 17, whose 1024 x 768 mode
// its set-up refuses, scales a 1024 x 768 file to the 800 x 600 mode it
// falls back to, as a Trident board of 512 KB does; chip 10 shows a 640 x
// 480 file whole in its one mode, as giftopnm decodes it.
TEST_F(BoardViewsInterop, FilesAsLargeAsTheScreenShowWhole) {
  const std::string big = dir_.file("big.gif"), full = dir_.file("full.gif");
  for (const auto& [path, width, height] : {std::tuple{big, 1024, 768}, std::tuple{full, 640, 480}}) {
    const std::string ppm = path + ".ppm";
    ASSERT_TRUE(peers::write_ppm(ppm, blocks(width, height)));
    ASSERT_TRUE(peers::run("ppmtogif " + ppm + " > " + path + " 2>/dev/null"));
  }
  const Picture gif{"gif", [](const char* p) { return view_gif_on_vga(p, 0, 0, 0, 0); }, {}};
  auto shown = [&](const Board& board, int16_t index, const std::string& path) {
    use_board(board);
    vga_set_resolution(index);
    return view(gif, path);
  };
  const peers::Rgb scaled = shown({"chip17"}, VGA_RES_1024X768, big);
  EXPECT_EQ(scaled.width, 800);
  EXPECT_EQ(scaled.height, 600);
  EXPECT_TRUE(same_picture(scaled, shown({"trident", "512"}, VGA_RES_1024X768, big)));
  peers::Rgb peer;
  ASSERT_TRUE(netpbm_decode("giftopnm", full, &peer));
  for (int16_t index : {VGA_RES_640X480, VGA_RES_1024X768}) {
    SCOPED_TRACE(index);
    EXPECT_TRUE(same_picture(shown({"chip10"}, index, full), as_shown(peer, 8)));
  }
}

INSTANTIATE_TEST_SUITE_P(BoardViewsInterop, EveryBoard, ::testing::ValuesIn(kBoards),
                         [](const ::testing::TestParamInfo<Board>& p) { return test_name(p.param); });

}  // namespace
