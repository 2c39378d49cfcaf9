/*
 * Drives the emulated machine with BIOS calls, printed text, pokes and port writes, then checks
 * the frame files written to a scratch directory. SetUp points IMGPC_FRAMES at that directory, and
 * the files() and read() helpers look at the result. A changed picture turns into files at a
 * console wait, a key read or shutdown, so the tests change the screen first and wait second.
 * Frame numbers carry on through a test, so the expected names depend on the order of the earlier
 * waits.
 */
#include "platform/screen/screen.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "display/console/console_wait.h"
#include "platform/bus/address_space.h"
#include "platform/screen/clock.h"
#include "platform/screen/console.h"
#include "platform/screen/keyboard.h"
#include "platform/bus/port_bus.h"
#include "platform/targa/targa_board.h"
#include "tests/platform/video/video_fixture.h"
#include "tests/support/scratch_dir.h"

using namespace platform;

namespace {

class ScreenHub : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    setenv("IMGPC_FRAMES", dir_.path().c_str(), 1);
    setenv("IMGPC_SCREEN", "none", 1);
    clock_set_virtual(true);
    keyboard_set_script("");
    screen_reset();
  }
  void TearDown() override {
    screen_reset();
    unsetenv("IMGPC_FRAMES");
    clock_set_virtual(false);
    keyboard_reset();
    VideoTest::TearDown();
  }
  std::set<std::string> files() const {
    std::set<std::string> names;
    // A directory that cannot be opened gives an empty set, just as one without frames does.
    if (DIR* d = opendir(dir_.path().c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') names.insert(e->d_name);
      closedir(d);
    }
    return names;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir_.file(name));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  ScratchDir dir_;
};

TEST_F(ScreenHub, NothingBeforeAProgramSetsAMode) {
  dos_print("%s", "");  // plain output, no mode
  console_wait_seconds(0);
  EXPECT_TRUE(files().empty());
}

TEST_F(ScreenHub, EachChangedPictureAtAWaitBecomesANumberedFrame) {
  int10(0x0003);
  dos_print("Hi there\n");
  console_wait_seconds(0);
  console_wait_seconds(1);  // nothing changed: no new frame
  EXPECT_EQ(files(), (std::set<std::string>{"0001.png", "0001.txt"}));
  // The cursor is given as column,row: the newline after the text leaves it at column 0 of row 1.
  // That row is blank, hence the second newline.
  std::string head = "mode 03h page 0 cursor 0,1\nHi there\n\n";
  EXPECT_EQ(read("0001.txt").substr(0, head.size()), head);
  int10(0x0013);
  address_poke(0xA000, 5, 0x0F);
  console_wait_seconds(0);
  screen_shutdown();  // at exit: the same picture again is no frame
  // The graphics picture has no text file, so number 2 is a PNG alone.
  EXPECT_EQ(files(), (std::set<std::string>{"0001.png", "0001.txt", "0002.png"}));
}

TEST_F(ScreenHub, AKeyWaitAndTheExitWriteFramesToo) {
  keyboard_set_script("x");
  int10(0x0003);
  dos_print("A");
  bios_key_read();
  dos_print("B");
  screen_shutdown();
  // The text file has 25 rows: the one with the A and 24 empty ones.
  EXPECT_EQ(read("0001.txt"), "mode 03h page 0 cursor 1,0\nA\n" + std::string(24, '\n'));
  EXPECT_EQ(read("0002.txt").substr(0, 30), "mode 03h page 0 cursor 2,0\nAB\n");
}

// The board's monitor gets its own frames once a program switches it on:
// one number a wait, with the files of whatever changed.
TEST_F(ScreenHub, BoardPictureBecomesItsOwnFrameFile) {
  port_out16(0x220 + 0xC00, 0x0000);  // touched, still off: no frames
  console_wait_seconds(0);
  EXPECT_TRUE(files().empty());
  port_out16(0x220 + 0xC00, 0x0001);
  console_wait_seconds(0);
  EXPECT_EQ(files(), (std::set<std::string>{"0001-targa.png"}));
  int10(0x0003);
  dos_print("Hi");
  console_wait_seconds(0);
  address_poke16(0xA000, 0, 0x7FFF);  // the board's window beneath the text mode
  console_wait_seconds(0);
  console_wait_seconds(0);
  // The last wait found nothing changed and used up no number.
  EXPECT_EQ(files(), (std::set<std::string>{"0001-targa.png", "0002.png", "0002.txt", "0003-targa.png"}));
  EXPECT_EQ(targa_board_state().memory[0], 0xFF);
}

}  // namespace
