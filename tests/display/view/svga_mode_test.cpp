#include "display/view/svga_mode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "display/vga/display_settings.h"
#include "display/vga/hicolor_state.h"
#include "display/svga/svga_bank.h"
#include "display/view/vga_adapter_limits.h"
#include "display/hicolor/hicolor_mode.h"
#include "display/vga/vga_bios.h"
#include "platform/video/vga.h"
#include "platform/video/video_modes.h"
#include "tests/display/adapter_fixture.h"

using namespace platform;

namespace {

const char* const kFamilies[] = {"tseng3000", "ati",   "paradise",  "video7", "trident", "tseng4000",
                                 "chip7",     "chip8", "chipstech", "chip10", "everex",  "genoa",
                                 "chip13",    "oak",   "xga",       "vesa",   "chip17"};

std::string hex(unsigned v, int digits) {
  char text[8];
  std::snprintf(text, sizeof text, "%0*X", digits, v);
  return text;
}

// Int 10h calls as AX (and BX for the calls that take a mode or a
// subfunction there), runs of one call counted.
std::string int10_trace(const std::vector<InterruptCall>& calls) {
  std::vector<std::string> names;
  for (const InterruptCall& c : calls) {
    if (c.vector != 0x10) continue;
    bool with_bx = c.ax == 0x6F05 || c.ax == 0x00F0 || c.ax == 0x7000 || c.ax == 0x10F0;
    names.push_back(hex(c.ax, 4) + (with_bx ? "/" + hex(c.bx, 2) : ""));
  }
  std::string out;
  for (size_t i = 0; i < names.size();) {
    size_t run = 1;
    while (i + run < names.size() && names[i + run] == names[i]) ++run;
    out += (out.empty() ? "" : " ") + names[i] + (run > 1 ? " x" + std::to_string(run) : "");
    i += run;
  }
  return out.empty() ? "-" : out;
}

uint8_t bios_mode() {
  Registers r;
  r.ax = 0x0F00;
  interrupt_call(0x10, r);
  return reg_low(r.ax);
}

struct Request {
  int16_t index;  // the limit
  uint16_t width, height;
};

class SvgaMode : public AdapterTest {
 protected:
  static std::string choice_row(const std::string& board, int kb, Request q, int setting_kb = 0);
  static std::string limits_row(const std::string& board, int kb, int16_t index);
  static std::string choice_table();
};

// One row: a fresh board of kb KB (vga_memory_kb the same unless given),
// detection kept beforehand, then svga_set_mode for the request under the
// index's limit.
std::string SvgaMode::choice_row(const std::string& board, int kb, Request q, int setting_kb) {
  use_board({board.c_str(), kb == 0 ? "" : std::to_string(kb).c_str()});
  if (setting_kb == 0) setting_kb = kb;
  if (setting_kb != 0) vga_set_memory_kb(static_cast<uint16_t>(setting_kb));
  VgaAdapterInfo info{};
  vga_detect_adapter(&info);
  vga_max_resolution = q.index;
  uint16_t type = 0, width = q.width, height = q.height;
  interrupt_trace_start();
  EXPECT_EQ(svga_set_mode(&type, &width, &height), 1);
  std::string trace = int10_trace(interrupt_trace_stop());
  std::ostringstream row;
  row << board << " " << (kb == 0 ? "-" : std::to_string(kb))
      << (setting_kb != kb ? " set " + std::to_string(setting_kb) : "") << " | " << q.width << "x" << q.height << " @"
      << q.index << " | chip " << info.chip << " | " << trace << " | mode " << hex(bios_mode(), 2) << " | type " << type
      << " | " << width << "x" << height << " | index " << vga_max_resolution
      << (vga_bank.bank_switch == nullptr ? " | no bank" : "") << "\n";
  return row.str();
}

std::string SvgaMode::limits_row(const std::string& board, int kb, int16_t index) {
  use_board({board.c_str(), std::to_string(kb).c_str()});
  vga_set_memory_kb(static_cast<uint16_t>(kb));
  vga_max_resolution = index;
  uint16_t type = 9, width = 9, height = 9;
  EXPECT_EQ(vga_get_adapter_limits(&type, &width, &height), 1);
  std::ostringstream row;
  row << board << " " << kb << " @" << index << " | type " << type << " | " << width << "x" << height << "\n";
  return row.str();
}

std::string SvgaMode::choice_table() {
  std::string table =
      "# svga_set_mode: board KB (also vga_memory_kb) | request @limit index | chip | int 10h calls | BIOS mode |"
      " screen type | width x height | index\n";
  const Request nominal[] = {{0, 320, 200}, {1, 640, 350},  {2, 640, 480},
                             {3, 800, 600}, {4, 1024, 768}, {5, 1024, 1024}};
  for (const char* board : {"vga", "ega"})
    for (Request q : nominal) table += choice_row(board, 0, q);
  for (const char* board : kFamilies)
    for (int kb : {256, 512, 1024})
      for (Request q : nominal) table += choice_row(board, kb, q);
  table += "# size tests at 1024 KB\n";
  const Request edges[] = {{4, 810, 480}, {4, 811, 480}, {4, 640, 611}, {4, 700, 480}, {4, 640, 500},
                           {4, 640, 400}, {4, 640, 355}, {4, 720, 540}, {3, 731, 480}, {2, 800, 600}};
  for (const char* board : kFamilies)
    for (Request q : edges) table += choice_row(board, 1024, q);
  table += "# vga_memory_kb 256 on boards of 1024 KB\n";
  for (const char* board : kFamilies) table += choice_row(board, 1024, {4, 1024, 768}, 256);
  table += "# the board's memory decides what fits: vga_memory_kb above it or above 256 does not\n";
  for (const char* board : kFamilies) {
    table += choice_row(board, 256, {2, 640, 480}, 512);
    table += choice_row(board, 512, {4, 1024, 768}, 1024);
  }
  table += "# vga_get_adapter_limits: board KB @index | screen type | width x height\n";
  for (const char* board : {"vga", "ega"}) table += limits_row(board, 256, 4);
  for (const char* board : kFamilies)
    for (int kb : {256, 1024})
      for (int16_t index : std::initializer_list<int16_t>{0, 2, 4}) table += limits_row(board, kb, index);
  return table;
}

// The whole table against the reviewed one kept beside this test; on a
// difference the table made is written out to compare.
TEST_F(SvgaMode, ModeChoiceTableOverEveryBoardMemoryAndRequest) {
  const std::string made = choice_table();
  std::ifstream in(IMG_SOURCE_DIR "/tests/display/view/mode_choice_table.txt");
  std::stringstream kept;
  kept << in.rdbuf();
  if (made != kept.str()) {
    const std::string out = ::testing::TempDir() + "mode_choice_table.txt";
    std::ofstream(out) << made;
    FAIL() << "the mode choice differs from tests/display/view/mode_choice_table.txt; this run's table is " << out;
  }
}

}  // namespace

namespace {

// On boards of every memory, with vga_memory_kb at its default, the mode a
// resolution sets is the one the limits and the pick report: the picked
// size is the mode on the screen, and the limits (asked before the mode is
// set, and again after) are no larger, so a view scaled to them is neither
// cut nor wrapped. The indexes asked are those the viewer's options and
// the default give; index 1 comes in as the class of the 640 x 350 and 640
// x 400 modes. (Asked for by the menu, it would set the 640 x 400 modes of
// the Everex and chip 13, whose class is 2: a pick at index 2 then finds
// their 640 x 480 modes.)
TEST_F(SvgaMode, TheLimitsAndThePickedModeAreTheModeSet) {
  for (const char* board : kFamilies) {
    for (const char* kb : {"256", "512", "1024"}) {
      for (int16_t index : std::initializer_list<int16_t>{0, 2, 3, 4, 5}) {
        SCOPED_TRACE(std::string(board) + " " + kb + " @" + std::to_string(index));
        use_board({board, kb});
        vga_max_resolution = index;
        uint16_t type = 0, limit_width = 0, limit_height = 0;
        vga_get_adapter_limits(&type, &limit_width, &limit_height);
        vga_set_resolution(index);
        ASSERT_NE(vga().mode, nullptr);
        const VideoMode& on = *vga().mode;
        EXPECT_NE(on.kind, ModeKind::kText);
        VgaSize nominal = vga_nominal_size(vga_max_resolution);
        uint16_t width = nominal.width, height = nominal.height;
        svga_pick_mode(&type, &width, &height);
        EXPECT_EQ(width, on.width);
        EXPECT_EQ(height, on.height);
        EXPECT_LE(limit_width, on.width);
        EXPECT_LE(limit_height, on.height);
        vga_get_adapter_limits(&type, &limit_width, &limit_height);
        EXPECT_LE(limit_width, on.width);
        EXPECT_LE(limit_height, on.height);
      }
    }
  }
}

TEST_F(SvgaMode, ResolutionAlreadyInForceWithItsModeOnDoesNothing) {
  use_board({"ati"});
  ASSERT_EQ(vga_set_resolution(VGA_RES_640X480), 1);
  ASSERT_EQ(bios_mode(), 0x62);
  interrupt_trace_start();
  EXPECT_EQ(vga_set_resolution(VGA_RES_640X480), VGA_RES_640X480);
  EXPECT_EQ(int10_trace(interrupt_trace_stop()), "0F00");
  // Another index sets its mode.
  EXPECT_EQ(vga_set_resolution(VGA_RES_800X600), 1);
  EXPECT_EQ(bios_mode(), 0x63);
  EXPECT_EQ(vga_max_resolution, VGA_RES_800X600);
}

// A text mode set keeping its memory reads back with bit 7 set (83h): it is
// no graphics mode, so the index's mode is set.
TEST_F(SvgaMode, ATextModeThatKeptItsMemoryIsNoGraphicsMode) {
  use_board({"ati"});
  int10(0x0083);
  ASSERT_EQ(bios_mode(), 0x83);
  EXPECT_EQ(vga_set_resolution(VGA_RES_640X480), 1);
  EXPECT_EQ(bios_mode(), 0x62);
}

TEST_F(SvgaMode, AStoredIndexOfMinusOneMakesAnyRequestIndexTwo) {
  use_board({"ati"});
  vga_max_resolution = -1;
  EXPECT_EQ(vga_set_resolution(VGA_RES_1024X768), 1);
  EXPECT_EQ(bios_mode(), 0x62);
  EXPECT_EQ(vga_max_resolution, VGA_RES_640X480);
}

TEST_F(SvgaMode, HicolorPresentOnlyForIndexesTwoAndThreeOfAHicolorBoard) {
  struct Case {
    Board board;
    int16_t index;
    uint8_t present;
  };
  const Board hicolor{"ati", "", "", "hicolor"};
  const Case cases[] = {{hicolor, VGA_RES_640X480, 1},
                        {hicolor, VGA_RES_800X600, 1},
                        {hicolor, VGA_RES_1024X768, 0},
                        {hicolor, VGA_RES_320X200, 0},
                        {{"ati"}, VGA_RES_640X480, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.board.variant) + " index " + std::to_string(c.index));
    use_board(c.board);
    vga_set_resolution(c.index);
    EXPECT_EQ(vga_hicolor_present, c.present);
  }
}

// The shortcut is for the 8-bit mode of the index: with a hi-colour mode
// of that index on, the 8-bit mode is set.
TEST_F(SvgaMode, ResolutionWithAHicolorModeOnSetsTheEightBitMode) {
  use_board({"ati", "", "", "hicolor"});
  vga_set_resolution(VGA_RES_640X480);
  uint16_t type = 0, width = 0, height = 0;
  ASSERT_TRUE(vga_try_hicolor_mode(&type, &width, &height));
  ASSERT_EQ(bios_mode(), 0x72);
  vga_set_resolution(VGA_RES_640X480);
  EXPECT_EQ(bios_mode(), 0x62);
  EXPECT_EQ(vga_hicolor_mode_set, 0);
}

TEST_F(SvgaMode, PickModeInstallsTheBankRoutineAndSetsNoMode) {
  use_board({"tseng4000"});
  detect();
  vga_max_resolution = VGA_RES_800X600;
  uint16_t type = 0, width = 800, height = 600;
  interrupt_trace_start();
  EXPECT_EQ(svga_pick_mode(&type, &width, &height), 1);
  EXPECT_EQ(int10_trace(interrupt_trace_stop()), "-");
  EXPECT_EQ(type, VGA_SCREEN_BANKED);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  EXPECT_EQ(vga_bank.bank_switch, &svga_bank_tseng4000);
  EXPECT_EQ(bios_mode(), 0x03);
}

TEST_F(SvgaMode, ResetResolutionSetsTheCurrentIndexAgain) {
  use_board({"paradise"});
  vga_max_resolution = VGA_RES_800X600;
  EXPECT_EQ(vga_reset_resolution(), 1);
  EXPECT_EQ(bios_mode(), 0x5C);
}

}  // namespace
