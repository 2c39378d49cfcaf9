#include "display/hicolor/hicolor_mode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "display/vga/display_settings.h"
#include "display/hicolor/hicolor_detect.h"
#include "display/vga/hicolor_state.h"
#include "display/view/svga_mode.h"
#include "display/console/text_console.h"
#include "platform/bus/address_space.h"
#include "platform/video/vga.h"
#include "tests/display/adapter_fixture.h"

using namespace platform;

namespace {

using HicolorMode = AdapterTest;

// Int 10h calls as AX (with BX where it carries a mode or subfunction),
// runs of one call counted.
std::string int10_trace(const std::vector<InterruptCall>& calls) {
  std::string out;
  for (size_t i = 0; i < calls.size();) {
    const InterruptCall& c = calls[i];
    size_t run = 1;
    while (i + run < calls.size() && calls[i + run] == c) ++run;
    char name[16];
    bool with_bx = c.ax == 0x00F0 || c.ax == 0x7000 || c.ax == 0x10F0;
    std::snprintf(name, sizeof name, with_bx ? "%04X/%02X" : "%04X", c.ax, c.bx);
    out += (out.empty() ? "" : " ") + std::string(name) + (run > 1 ? " x" + std::to_string(run) : "");
    i += run;
  }
  return out.empty() ? "-" : out;
}

std::string traced_set_mode(int16_t index, int16_t* result) {
  interrupt_trace_start();
  *result = hicolor_set_mode(index);
  return int10_trace(interrupt_trace_stop());
}

struct HicolorBoard {
  Board board;
  uint16_t chip;
  struct Mode {
    const char* calls;  // the int 10h calls of the first hicolor_set_mode
    uint8_t bios_mode;
    ModeKind kind;
    uint16_t width, height;
    uint16_t display_bpp;
  } vga480, vga600;
  const char* again;  // the calls of a second request while the mode is on
};

const HicolorBoard kBoards[] = {
    {{"ati", "", "", "hicolor"},
     HICOLOR_ATI,
     {"0072", 0x72, ModeKind::kDirect15, 640, 480, 16},
     {"0073", 0x73, ModeKind::kDirect15, 800, 600, 16},
     "-"},
    {{"trident", "", "", "hicolor"},
     HICOLOR_TRIDENT,
     {"0074", 0x74, ModeKind::kDirect15, 640, 480, 16},
     {"0076", 0x76, ModeKind::kDirect15, 800, 600, 16},
     "-"},
    {{"everex", "", "", "hicolor"},
     HICOLOR_EVEREX,
     {"7000/00 x2 7000/05 7000/04 x48 0006 00F0/71 7000/04 x10", 0x71, ModeKind::kDirect15, 640, 480, 16},
     {"7000/00 x2 7000/05 7000/04 x48 0006 00F0/72 7000/04 x11", 0x72, ModeKind::kDirect15, 800, 600, 16},
     "7000/00 x2 7000/05"},
    {{"paradise", "", "", "speedstar"},
     HICOLOR_SPEEDSTAR,
     {"7000/00 0072", 0x72, ModeKind::kDirect24, 640, 480, 24},
     {"7000/00 0063", 0x63, ModeKind::kDirect15, 800, 600, 16},
     "7000/00"},
    {{"tseng4000", "", "", "sierra"},
     HICOLOR_SIERRA,
     {"7000/00 10F1 10F0/2E", 0x2E, ModeKind::kDirect15, 640, 480, 16},
     {"7000/00 10F1 10F0/30", 0x30, ModeKind::kDirect15, 800, 600, 16},
     "7000/00 10F1"},
    {{"tseng4000", "", "", "sierra,genoa-16m"},
     HICOLOR_SIERRA,
     {"7000/00 10F0/2E", 0x2E, ModeKind::kDirect15, 640, 480, 16},
     {"7000/00 10F0/30", 0x30, ModeKind::kDirect15, 800, 600, 16},
     "7000/00"},
};

// For each family: the calls that set its mode (on the Everex after its
// memory is measured through its bank routine), the mode's depth and byte
// order, and that a second request while it is on sets nothing.
TEST_F(HicolorMode, EachFamilySetsItsModeOnce) {
  for (const HicolorBoard& b : kBoards) {
    for (int16_t index : {int16_t{VGA_RES_640X480}, int16_t{VGA_RES_800X600}}) {
      const HicolorBoard::Mode& m = index == VGA_RES_640X480 ? b.vga480 : b.vga600;
      SCOPED_TRACE(std::string(b.board.name) + " " + b.board.variant + " index " + std::to_string(index));
      use_board(b.board);
      detect();
      int16_t result = 0;
      EXPECT_EQ(traced_set_mode(index, &result), m.calls);
      EXPECT_EQ(result, index);
      EXPECT_EQ(vga_hicolor_chip, b.chip);
      ASSERT_NE(vga().mode, nullptr);
      EXPECT_EQ(vga().mode->number, m.bios_mode);
      EXPECT_EQ(vga().mode->kind, m.kind);
      EXPECT_EQ(vga().mode->width, m.width);
      EXPECT_EQ(vga().mode->height, m.height);
      EXPECT_EQ(vga_hicolor_rgb, m.display_bpp == 24 ? 1 : 0);
      EXPECT_EQ(traced_set_mode(index, &result), b.again);
      EXPECT_EQ(result, index);
      vga_max_resolution = index;
      uint16_t type = 0, width = 0, height = 0;
      EXPECT_TRUE(vga_try_hicolor_mode(&type, &width, &height));
      EXPECT_EQ(vga_display_bpp, m.display_bpp);
      EXPECT_EQ(type, VGA_SCREEN_BANKED);
      EXPECT_EQ(width, m.width);
      EXPECT_EQ(height, m.height);
      // Text mode ends it: the next request sets the mode again.
      console_set_video_mode(3, 0);
      EXPECT_EQ(traced_set_mode(index, &result), m.calls);
    }
  }
}

// The mode on answers only for its own index: the other one (another size,
// and on the SpeedStar another depth) is set.
TEST_F(HicolorMode, AModeOfTheOtherIndexIsSetNotAnswered) {
  use_board({"paradise", "", "", "speedstar"});
  ASSERT_EQ(hicolor_set_mode(VGA_RES_800X600), VGA_RES_800X600);
  EXPECT_EQ(hicolor_set_mode(VGA_RES_640X480), VGA_RES_640X480);
  EXPECT_EQ(vga().mode->number, 0x72);
  EXPECT_EQ(vga_hicolor_rgb, 1);
  EXPECT_EQ(vga_hicolor_mode_index, VGA_RES_640X480);
}

TEST_F(HicolorMode, EveryOtherModeSetEndsTheHicolorMode) {
  use_board({"ati", "", "", "hicolor"});
  ASSERT_EQ(hicolor_set_mode(VGA_RES_640X480), VGA_RES_640X480);
  vga_set_resolution(VGA_RES_1024X768);
  EXPECT_EQ(vga_hicolor_mode_set, 0);
  EXPECT_EQ(hicolor_set_mode(VGA_RES_640X480), VGA_RES_640X480);
  EXPECT_EQ(vga().mode->number, 0x72);
}

// Boards without a usable hi-colour DAC, and the answer of each test.
TEST_F(HicolorMode, BoardsWithoutAHicolorModeAreNotTaken) {
  struct Case {
    Board board;
    HicolorDetect chip_answer;  // hicolor_detect_chip
    AtiBoard ati;
    bool trident, everex, speedstar;
  };
  const Case cases[] = {
      {{"vga"}, HICOLOR_NOT_FOUND, ATI_NONE, false, false, false},
      {{"paradise"}, HICOLOR_PARADISE_ONLY, ATI_NONE, false, false, false},
      {{"ati"}, HICOLOR_NOT_FOUND, ATI_PLAIN_DAC, false, false, false},
      {{"ati", "", "2", "hicolor"}, HICOLOR_NOT_FOUND, ATI_PLAIN_DAC, false, false, false},
      {{"ati", "", "", "everex-bios"}, HICOLOR_NOT_FOUND, ATI_PLAIN_DAC, false, false, false},
      {{"trident"}, HICOLOR_NOT_FOUND, ATI_NONE, false, false, false},
      {{"everex"}, HICOLOR_NOT_FOUND, ATI_NONE, false, false, false},
      {{"everex", "512", "", "hicolor"}, HICOLOR_NOT_FOUND, ATI_NONE, false, false, false},
      {{"tseng4000"}, HICOLOR_NOT_FOUND, ATI_NONE, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.board.name) + " " + c.board.kb + " " + c.board.revision + " " + c.board.variant);
    use_board(c.board);
    vga_hicolor_chip = 99;
    EXPECT_EQ(hicolor_detect_ati(), c.ati);
    EXPECT_EQ(hicolor_detect_trident(), c.trident);
    EXPECT_EQ(hicolor_detect_everex(), c.everex);
    EXPECT_EQ(hicolor_detect_speedstar(), c.speedstar);
    EXPECT_EQ(hicolor_detect_chip(), c.chip_answer);
    EXPECT_EQ(vga_hicolor_chip, 99);
    EXPECT_EQ(hicolor_set_mode(VGA_RES_640X480), -1);
    EXPECT_EQ(vga().mode->number, 0x03);
  }
}

// A hi-colour DAC on a board of 512 KB: no hi-colour picture fits (640 x
// 480 takes 600 KB, and 900 KB at 3 bytes a pixel), so no mode call is made
// (only detection's: the display combination and EGA calls, the Everex
// query, the Sierra DAC's), and the resolution setter finds no hi-colour
// adapter for the index.
TEST_F(HicolorMode, NoModeIsTriedWhosePictureTheMemoryCannotHold) {
  struct Case {
    Board board;
    const char* calls;
  };
  const Case cases[] = {{{"ati", "512", "", "hicolor"}, "1A00 1200"},
                        {{"trident", "512", "", "hicolor"}, "1A00 1200"},
                        {{"paradise", "512", "", "speedstar"}, "7000/00 1A00 1200"},
                        {{"tseng4000", "512", "", "sierra"}, "7000/00 1A00 1200 10F1"}};
  for (const Case& c : cases) {
    for (int16_t index : {int16_t{VGA_RES_640X480}, int16_t{VGA_RES_800X600}}) {
      SCOPED_TRACE(std::string(c.board.name) + " " + c.board.variant + " index " + std::to_string(index));
      use_board(c.board);
      int16_t result = 0;
      EXPECT_EQ(traced_set_mode(index, &result), c.calls);
      EXPECT_EQ(result, -1);
      EXPECT_EQ(vga().mode->number, 0x03);
      vga_set_resolution(index);
      EXPECT_EQ(vga_hicolor_present, 0);
      EXPECT_EQ(vga_max_resolution, index);  // the 8-bit mode of the index fits
    }
  }
}

// A Sierra DAC whose call does not take: the mode is left and the flag clear.
TEST_F(HicolorMode, ASierraCallThatDoesNotTakeIsNoMode) {
  for (const Board& b : {Board{"tseng4000", "", "", "genoa-16m"}, Board{"tseng4000", "512", "", "sierra"}}) {
    SCOPED_TRACE(std::string(b.kb) + " " + b.variant);
    use_board(b);
    EXPECT_EQ(hicolor_detect_chip(), HICOLOR_FOUND);
    EXPECT_EQ(vga_hicolor_chip, HICOLOR_SIERRA);
    EXPECT_EQ(hicolor_set_mode(VGA_RES_640X480), -1);
    EXPECT_EQ(vga_hicolor_mode_set, 0);
    EXPECT_EQ(vga().mode->number, 0x03);
  }
}

TEST_F(HicolorMode, OnlyIndexesTwoAndThreeAreServed) {
  use_board({"ati", "", "", "hicolor"});
  for (int16_t index : std::initializer_list<int16_t>{0, 1, 4, 5, -1}) EXPECT_EQ(hicolor_set_mode(index), -1) << index;
  EXPECT_EQ(vga().mode->number, 0x03);
}

TEST_F(HicolorMode, TheEverexQueryAnswersTheBoardsIdentification) {
  use_board({"everex"});
  EXPECT_EQ(hicolor_everex_query(), 0x6780);
  use_board({"ati", "", "", "everex-bios"});
  EXPECT_EQ(hicolor_everex_query(), 0);
  use_board({"vga"});
  EXPECT_EQ(hicolor_everex_query(), 0);
}

// A failed attempt leaves the resolution index alone, so a later choice of
// another index still takes effect; an index outside 0-5 asks for 2.
TEST_F(HicolorMode, AFailedAttemptKeepsTheIndex) {
  for (int16_t index : std::initializer_list<int16_t>{0, 1, 3, 4}) {
    use_board({"ati"});
    vga_max_resolution = index;
    vga_display_bpp = 16;
    uint16_t type = 9, width = 0, height = 0;
    EXPECT_FALSE(vga_try_hicolor_mode(&type, &width, &height));
    EXPECT_EQ(vga_max_resolution, index);
    EXPECT_EQ(vga_display_bpp, 8);
    EXPECT_EQ(type, 9);
    EXPECT_EQ(width, vga_nominal_size(index).width);
    EXPECT_EQ(height, vga_nominal_size(index).height);
  }
  use_board({"ati", "", "", "hicolor"});
  vga_max_resolution = -1;
  uint16_t type = 0, width = 0, height = 0;
  EXPECT_TRUE(vga_try_hicolor_mode(&type, &width, &height));
  EXPECT_EQ(vga_max_resolution, VGA_RES_640X480);
  use_board({"ati", "", "", "hicolor"});
  vga_max_resolution = VGA_RES_1024X768;
  EXPECT_FALSE(vga_try_hicolor_mode(&type, &width, &height));
  EXPECT_EQ(vga_max_resolution, VGA_RES_1024X768);
}

// Leaving an Everex mode clears its banks (11 after 800 x 600, 12 after
// 1024 x 768 256-colour, 10 otherwise) before the new mode is set.
TEST_F(HicolorMode, LeavingAnEverexModeClearsItsBanks) {
  struct Case {
    const char* variant;
    int16_t index;
    uint16_t banks;
  };
  for (const Case& c :
       {Case{"hicolor", VGA_RES_800X600, 11}, Case{"hicolor", VGA_RES_640X480, 10}, Case{"", VGA_RES_1024X768, 12}}) {
    SCOPED_TRACE(std::string(c.variant) + " index " + std::to_string(c.index));
    use_board({"everex", "", "", c.variant});
    if (c.index == VGA_RES_1024X768) {
      vga_set_resolution(c.index);
      EXPECT_EQ(vga_hicolor_chip, HICOLOR_EVEREX_256);
    } else {
      vga_max_resolution = c.index;
      ASSERT_EQ(hicolor_set_mode(c.index), c.index);
    }
    std::vector<uint8_t>& memory = vga().memory;  // past the text cells
    for (uint32_t bank = 0; bank < 16; ++bank) memory[bank * 0x10000 + 0x9234] = 0x5A;
    interrupt_trace_start();
    console_set_video_mode(3, 0);
    EXPECT_EQ(int10_trace(interrupt_trace_stop()), "7000/04 x" + std::to_string(c.banks) + " 0003");
    for (uint32_t bank = 0; bank < 16; ++bank)
      EXPECT_EQ(memory[bank * 0x10000 + 0x9234], bank < c.banks ? 0 : 0x5A) << bank;
  }
}

}  // namespace
