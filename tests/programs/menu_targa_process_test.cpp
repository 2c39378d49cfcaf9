// IMGMENU's TARGA board items as a process: its start with and without a
// board, the items' guards, files and the current image on the board as a
// peer decodes them, and the board's picture compressed.
#include <gtest/gtest.h>

#include <string>

#include "tests/programs/menu_fixture.h"

namespace {

// The width x height of the board's picture whose bottom-left corner is x, y
// (board lines count up from the bottom).
peers::Rgb board_area(const peers::Rgb& board, int x, int y, int width, int height) {
  return peers::crop(board, x, board.height - y - height, width, height);
}

using peers::lit_samples;

constexpr const char* kNoBoard = "IMGPC_TARGA=none";
constexpr const char* kTrueColourBoard = "IMGPC_TARGA=24";

TEST(MenuTargaProcess, WithoutABoardTheStartWarnsAndTheBoardItemsRefuse) {
  ScratchDir dir;
  // No board, or switch settings whose sums no board can sit at (each
  // repeated digit counts) while a board sits at the default place.
  for (const char* no_board : {kNoBoard, "TARGA=5555", "TARGA=2237"}) {
    SCOPED_TRACE(no_board);
    // The start's own key wait takes the first key.
    const MenuRun start = run_menu(dir, "x" + kMenuExit, no_board);
    EXPECT_EQ(start.status, 0) << start.errors;
    // Printed before the program set a mode, the warning stays on standard output once, the last screen after it.
    EXPECT_TRUE(
        start.output.starts_with("TARGA board initialization error or TARGA not present!\n"
                                 "Do not atempt to use any of the TARGA functions!\n\n"
                                 "Press any key to continue.\n\a 9- Load BMP file to BitMap."))
        << start.output;
    EXPECT_TRUE(start.output.ends_with("\nEXIT DEMO\n\n\n")) << start.output;
    ASSERT_FALSE(start.screens.empty());
    EXPECT_EQ(start.screens.front().row(24), "Enter your selection, or 100 to exit:");
    EXPECT_TRUE(start.shows("EXIT DEMO"));
  }

  const char* board_error = "Error: TARGA board initialization.  Press any key to continue.";
  const std::pair<const char*, const char*> guards[] = {
      {"20", board_error},
      {"22", board_error},
      {"24", board_error},
      {"26", board_error},
      {"28", board_error},
      {"30", "Error: TARGA board initialization. Press any key to continue."},
      {"44", "Error: Cannot initialize TARGA board.  Press any key to continue."},
  };
  for (const auto& [item, text] : guards) {
    SCOPED_TRACE(item);
    const MenuRun run = run_menu(dir, "x" + menu_answers({item}) + kMenuNextKey + kMenuExit, kNoBoard);
    EXPECT_EQ(run.status, 0) << run.errors;
    const MenuRun::Screen* message = run.screen_with(text);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->row(24), text);
    EXPECT_EQ(run.bells(), 2u);
  }
  // The unlisted item 99 runs without a board: a key ends its wait, then the item's.
  const MenuRun show = run_menu(dir, "x" + menu_answers({"99"}) + "a" + kMenuNextKey + kMenuExit, kNoBoard);
  EXPECT_EQ(show.status, 0) << show.errors;
  EXPECT_EQ(show.bells(), 1u);
  EXPECT_FALSE(show.shows("Wrong selection!"));
}

struct BoardView {
  const char* item;
  const char* name;
  const char* command;  // makes the file from src.ppm
};

class MenuTargaBoard : public MenuProcessTest {
 protected:
  void SetUp() override { write_source(kWidth, kHeight); }
  // The board's whole picture at the wait that shows the text.
  ::testing::AssertionResult board_when(const MenuRun& run, const std::string& text, peers::Rgb* board) {
    const MenuRun::Screen* screen = run.screen_with(text);
    if (screen == nullptr) return ::testing::AssertionFailure() << "no screen shows " << text;
    const std::string picture = run.board_picture_at(*screen);
    if (picture.empty()) return ::testing::AssertionFailure() << "no board picture by the screen of " << text;
    if (::testing::AssertionResult decoded = decode(picture, board); !decoded) return decoded;
    if (board->width == 512 && board->height == 480) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << picture << " is " << board->width << " x " << board->height;
  }
  static constexpr int kWidth = 120, kHeight = 90;
};

TEST_F(MenuTargaBoard, FilesOfEveryFormatShowAsPillowDecodesThem) {
  const BoardView views[] = {
      {"22", "a.tga", "ppmtotga -rgb src.ppm > a.tga"},
      {"24", "a.pcx", "ppmtopcx src.ppm > a.pcx 2>/dev/null"},
      {"26", "a.gif", "pnmquant 200 src.ppm 2>/dev/null | pamtogif > a.gif 2>/dev/null"},
      {"28", "a.tif", "pnmtotiff -lzw src.ppm > a.tif 2>/dev/null"},
      {"30", "a.bmp", "ppmtobmp src.ppm > a.bmp 2>/dev/null"},
      {"30", "o.bmp", "ppmtobmp -os2 src.ppm > o.bmp 2>/dev/null"},
  };
  for (const BoardView& v : views) {
    SCOPED_TRACE(v.name);
    ASSERT_TRUE(make(v.command));
    const MenuRun run =
        run_menu(dir_, menu_answers({v.item, v.name, "0", "0", "0", "0"}) + kMenuNextKey + kMenuExit, kTrueColourBoard);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.bells(), 0u);
    peers::Rgb board;
    ASSERT_TRUE(
        board_when(run, std::string(v.name) + " successfully loaded to TARGA. Press any key to continue.", &board));
    ASSERT_EQ(board.width, 512);
    ASSERT_EQ(board.height, 480);
    const peers::Rgb corner = board_area(board, 0, 0, kWidth, kHeight);
    EXPECT_TRUE(decodes_as(dir_.file(v.name), corner));
    EXPECT_EQ(lit_samples(board), lit_samples(corner));  // nothing else on the board
  }
}

TEST_F(MenuTargaBoard, PositionAndSizeOfAView) {
  ASSERT_TRUE(make("ppmtotga -rgb src.ppm > a.tga"));
  const MenuRun run = run_menu(dir_, menu_answers({"22", "a.tga", "10", "20", "60", "45"}) + kMenuNextKey + kMenuExit,
                               kTrueColourBoard);
  EXPECT_EQ(run.status, 0) << run.errors;
  peers::Rgb board;
  ASSERT_TRUE(board_when(run, "a.tga successfully loaded to TARGA.", &board));
  // x from the left, y up from the bottom, then width and height: nothing lies outside.
  const peers::Rgb placed = board_area(board, 10, 20, 60, 45);
  EXPECT_EQ(lit_samples(board), lit_samples(placed));
  EXPECT_GT(lit_samples(placed), 60u * 45 * 2);
}

// Placed so that it reaches past the board's picture, at its own size,
// scaled, or decoded straight to the board: the part on the board is the
// picture's bottom-left as the peers decode it, and nothing else is lit.
TEST_F(MenuTargaBoard, APicturePlacedPastTheEdgesShowsItsPartOnTheBoard) {
  ASSERT_TRUE(
      make("ppmtotga -rgb src.ppm > a.tga && pnmenlarge 2 src.ppm > big.ppm && "
           "cjpeg -quality 95 -sample 1x1 src.ppm > a.jpg && djpeg -pnm a.jpg > djpeg.ppm"));
  struct Placed {
    const char* what;
    std::vector<std::string> answers;
    std::string shown_text;
    const char* peer;  // the peer's decode of what was placed
    int x, y, w, h;    // the part on the board: from x, y up, w x h
    bool codec;        // a JPEG decode: within its error of djpeg's
  };
  const Placed cases[] = {
      {"own size, past the top and the right",
       {"22", "a.tga", "450", "420", "0", "0"},
       "a.tga successfully loaded to TARGA.",
       "a.tga",
       450,
       420,
       62,
       60,
       false},
      {"scaled twice over, past the top",
       {"22", "a.tga", "0", "400", "240", "180"},
       "a.tga successfully loaded to TARGA.",
       "big.ppm",
       0,
       400,
       240,
       80,
       false},
      {"decoded to the board, past the top and the right",
       {"32", "a.jpg", "450", "420"},
       "Decompress a.jpg to TARGA screen.",
       "djpeg.ppm",
       450,
       420,
       62,
       60,
       true},
  };
  for (const Placed& c : cases) {
    SCOPED_TRACE(c.what);
    const MenuRun run = run_menu(dir_, menu_answers(c.answers) + kMenuNextKey + kMenuExit, kTrueColourBoard);
    EXPECT_EQ(run.status, 0) << run.errors;
    peers::Rgb board, peer;
    ASSERT_TRUE(board_when(run, c.shown_text, &board));
    ASSERT_EQ(board.height, 480);
    const peers::Rgb part = board_area(board, c.x, c.y, c.w, c.h);
    ASSERT_TRUE(decode(c.peer, &peer));
    const peers::Rgb want = peers::crop(peer, 0, peer.height - c.h, c.w, c.h);
    if (c.codec) EXPECT_GT(peers::psnr(part, want), 40.0);
    else EXPECT_TRUE(same_picture(part, want));
    EXPECT_EQ(lit_samples(board), lit_samples(part));
  }
}

TEST_F(MenuTargaBoard, TheCurrentImageOnTheBoard) {
  ASSERT_TRUE(make("ppmtotga -rgb src.ppm > a.tga"));
  const MenuRun none = run_menu(dir_, menu_answers({"20"}) + kMenuNextKey + kMenuExit, kTrueColourBoard);
  EXPECT_TRUE(none.shows("Error: No image in the BitMap allocated. Press any key to continue."));
  EXPECT_EQ(none.bells(), 1u);

  // Mirrored first, so the board shows the current image and not the file.
  const MenuRun run = run_menu(dir_,
                               menu_answers({"1", "a.tga"}) + kMenuNextKey + menu_answers({"14"}) + kMenuNextKey +
                                   menu_answers({"20"}) + kMenuNextKey + kMenuExit,
                               kTrueColourBoard);
  EXPECT_EQ(run.status, 0) << run.errors;
  ASSERT_TRUE(make("/usr/bin/convert src.ppm -flop flop.png"));
  peers::Rgb board;
  ASSERT_TRUE(board_when(run, "BitMap viewed to TARGA successfully.  Press any key to continue.", &board));
  EXPECT_TRUE(decodes_as(dir_.file("flop.png"), board_area(board, 0, 0, kWidth, kHeight)));
}

// A JFIF file decoded straight to the board lies in its bottom-left corner
// as djpeg decodes it, and nothing else is lit.
TEST_F(MenuTargaBoard, CompressedFilesDecodeStraightToTheBoard) {
  ASSERT_TRUE(make("cjpeg -quality 95 -sample 1x1 src.ppm > a.jpg && djpeg -pnm a.jpg > djpeg.ppm"));
  const MenuRun run =
      run_menu(dir_, menu_answers({"32", "a.jpg", "0", "0"}) + kMenuNextKey + kMenuExit, kTrueColourBoard);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.bells(), 0u);
  peers::Rgb board, djpeg;
  ASSERT_TRUE(board_when(run, "Decompress a.jpg to TARGA screen. Press any key to continue.", &board));
  ASSERT_TRUE(decode("djpeg.ppm", &djpeg));
  const peers::Rgb corner = board_area(board, 0, 0, kWidth, kHeight);
  EXPECT_GT(peers::psnr(corner, djpeg), 40.0);
  EXPECT_EQ(lit_samples(board), lit_samples(corner));

  const MenuRun missing =
      run_menu(dir_, menu_answers({"32", "none.jpg", "0", "0"}) + kMenuNextKey + kMenuExit, kTrueColourBoard);
  EXPECT_TRUE(missing.shows("Error: -9 Decompressing to TARGA. Press any key to continue."));
  EXPECT_EQ(missing.bells(), 1u);
}

TEST_F(MenuTargaBoard, TheBoardsPictureIsCompressed) {
  ASSERT_TRUE(make("ppmtotga -rgb src.ppm > a.tga"));
  const MenuRun run = run_menu(dir_,
                               menu_answers({"22", "a.tga", "0", "0", "0", "0"}) + kMenuNextKey +
                                   menu_answers({"44", "board.jpg", "1", "5"}) + kMenuNextKey + kMenuExit,
                               kTrueColourBoard);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(run.shows("File: board.jpg TARGA screen compressed. Press any key to continue."));
  peers::Rgb board;
  ASSERT_TRUE(board_when(run, "File: board.jpg TARGA screen compressed.", &board));
  peers::Rgb jpeg;
  ASSERT_TRUE(peers::run("djpeg -pnm '" + dir_.file("board.jpg") + "' > '" + dir_.file("board.ppm") + "'"));
  ASSERT_TRUE(peers::read_pnm(dir_.file("board.ppm"), &jpeg));
  EXPECT_EQ(jpeg.width, 512);
  EXPECT_EQ(jpeg.height, 480);
  EXPECT_GT(peers::psnr(jpeg, board), 35.0);

  const MenuRun bad =
      run_menu(dir_, menu_answers({"44", "bad.jpg", "1", "x"}) + kMenuNextKey + kMenuExit, kTrueColourBoard);
  EXPECT_TRUE(bad.shows("Error: Bad qfactor. Press any key to continue."));
  EXPECT_EQ(bad.bells(), 1u);
}

TEST_F(MenuTargaBoard, Item99ShowsTheBoardUntilAKey) {
  const MenuRun run = run_menu(dir_, menu_answers({"99"}) + "a" + kMenuNextKey + kMenuExit, kTrueColourBoard);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.bells(), 0u);
  EXPECT_FALSE(run.shows("Wrong selection!"));
  EXPECT_TRUE(run.shows("EXIT DEMO"));
}

}  // namespace
