/*
 * Drives the video interrupt through the fixture's int10 call and checks the returned registers
 * together with the BIOS data area, video memory and CRTC registers. A test starts on the "vga"
 * machine, and use_machine restarts the PC with another adapter. Within a test the calls build on
 * one another: the mode, active page and cursors left by one call are where the next begins.
 */
#include "platform/video/video_bios.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/bus/address_space.h"
#include "platform/video/bios_data_area.h"
#include "platform/bus/far_buffer.h"
#include "platform/bus/port_bus.h"
#include "platform/video/vga.h"
#include "tests/platform/video/video_fixture.h"

using namespace platform;

namespace {

using VideoBios = VideoTest;

// A cell is two bytes, character first, so the step of 2 skips the attributes: row 1 of an
// 80-column page begins at page_start + 160. For a row of blanks, find_last_not_of gives npos, and
// npos + 1 wraps to 0, which yields an empty string.
std::string text_row(uint16_t segment, uint16_t page_start, int row, int columns = 80) {
  std::string s;
  for (int c = 0; c < columns; ++c)
    s.push_back(static_cast<char>(address_peek(segment, static_cast<uint16_t>(page_start + 2 * (row * columns + c)))));
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

TEST_F(VideoBios, ModeSetKeepsTheDataAreaCurrent) {
  struct Case {
    uint8_t mode;
    uint16_t columns, page_bytes, crtc;
  };
  for (Case c : {Case{0x01, 40, 0x0800, 0x3D4}, Case{0x03, 80, 0x1000, 0x3D4}, Case{0x07, 80, 0x1000, 0x3B4},
                 Case{0x12, 80, 0xA000, 0x3D4}, Case{0x13, 40, 0xFA00, 0x3D4}}) {
    SCOPED_TRACE(c.mode);
    // Puts the page 0 cursor at row 5, column 16, so the zero expected in kBdaCursors below shows
    // that the mode set reset it.
    int10(0x0200, 0, 0, 0x0510);
    int10(c.mode);
    Registers r = int10(0x0F00);
    EXPECT_EQ(r.ax, c.columns << 8 | c.mode);
    EXPECT_EQ(bda_byte(kBdaVideoMode), c.mode);
    EXPECT_EQ(bda_word(kBdaColumns), c.columns);
    EXPECT_EQ(bda_word(kBdaPageSize), c.page_bytes);
    EXPECT_EQ(bda_word(kBdaPageStart), 0);
    EXPECT_EQ(bda_word(kBdaCursors), 0);
    EXPECT_EQ(bda_word(kBdaCrtcBase), c.crtc);
    EXPECT_EQ(bda_byte(kBdaEgaInfo), 0x60);  // active, 256 KB
  }
}

TEST_F(VideoBios, ModeSetClearsMemoryUnlessBitSevenAsks) {
  int10(0x0013);
  address_poke(0xA000, 100, 0x2A);
  // 0x93 is mode 0x13 with bit 7 set: the poked byte survives, and function 0Fh reports the bit
  // along with the mode.
  int10(0x0093);
  EXPECT_EQ(address_peek(0xA000, 100), 0x2A);
  EXPECT_EQ(int10(0x0F00).ax & 0xFF, 0x93);
  int10(0x0013);
  EXPECT_EQ(address_peek(0xA000, 100), 0x00);
  EXPECT_EQ(int10(0x0F00).ax & 0xFF, 0x13);
}

TEST_F(VideoBios, AModeTheMachineLacksChangesNothing) {
  struct Case {
    const char* machine;
    uint8_t missing, present;
  };
  for (Case c : {Case{"ega", 0x13, 0x10}, Case{"cga", 0x07, 0x04}, Case{"mono", 0x03, 0x07}}) {
    use_machine(c.machine);
    SCOPED_TRACE(c.machine);
    int10(c.present);
    int10(c.missing);
    EXPECT_EQ(int10(0x0F00).ax & 0xFF, c.present);
  }
}

// Each machine answers what its BIOS has and leaves the registers of the rest alone.
TEST_F(VideoBios, MachinesAnswerTheirOwnFunctions) {
  struct Case {
    const char* machine;
    bool display_combination, ega_information, palette_registers;
  };
  for (Case c : {Case{"vga", true, true, true}, Case{"ega", false, true, false}, Case{"cga", false, false, false},
                 Case{"mono", false, false, false}}) {
    use_machine(c.machine);
    SCOPED_TRACE(c.machine);
    Registers r = int10(0x1A00, 0x1111, 0x2222, 0x3333);
    EXPECT_EQ(r.ax == 0x1A1A && r.bx == 0x0008, c.display_combination);
    if (!c.display_combination) { EXPECT_TRUE(r.ax == 0x1A00 && r.bx == 0x1111 && r.cx == 0x2222 && r.dx == 0x3333); }
    r = int10(0x1200, 0x0010, 0xFFFF);
    EXPECT_EQ(r.bx != 0x0010, c.ega_information);
    if (c.ega_information) {
      EXPECT_EQ(r.bx, 0x0003);  // colour, 256 KB
    }
    // Function 1009h writes 17 bytes through ES:DX. int10 has no argument for ES, so the registers
    // are filled by hand.
    FarBuffer buffer(17);
    r = {};
    r.es = buffer.segment();
    r.ax = 0x1009;
    r.dx = buffer.offset();
    interrupt_call(0x10, r);
    std::array<uint8_t, 17> regs{};
    buffer.read(regs.data(), 17);
    EXPECT_EQ(regs[7] == 0x07 && regs[8] == 0x38, c.palette_registers);
  }
  use_machine("none");
  EXPECT_EQ(int10(0x0F00).ax, 0x0F00);
}

TEST_F(VideoBios, EgaSwitchesNameAnEgaConfigurationOnlyOnTheEga) {
  EXPECT_EQ(int10(0x1200, 0x0010).cx & 0xFF, 0x06);
  use_machine("ega");
  EXPECT_EQ(int10(0x1200, 0x0010).cx & 0xFF, 0x09);
}

TEST_F(VideoBios, CursorsArePerPageAndPagesHaveTheirOwnStart) {
  int10(0x0003);
  int10(0x0200, 0x0000, 0, 0x0C05);  // page 0: row 12, column 5
  int10(0x0200, 0x0100, 0, 0x0301);  // page 1: row 3, column 1
  EXPECT_EQ(int10(0x0300, 0x0000).dx, 0x0C05);
  EXPECT_EQ(int10(0x0300, 0x0100).dx, 0x0301);
  // The CRTC counts character cells, not bytes: 12 * 80 + 5 = 965. Page 1's cursor was set last,
  // but page 0 is displayed, so the hardware cursor stays with page 0.
  EXPECT_EQ(vga().crtc[0x0E] << 8 | vga().crtc[0x0F], 12 * 80 + 5);
  int10(0x0501);
  EXPECT_EQ(bda_byte(kBdaActivePage), 1);
  EXPECT_EQ(bda_word(kBdaPageStart), 4096);
  EXPECT_EQ(vga().crtc[0x0C] << 8 | vga().crtc[0x0D], 2048);
  EXPECT_EQ(vga().crtc[0x0E] << 8 | vga().crtc[0x0F], 2048 + 3 * 80 + 1);
  EXPECT_EQ(int10(0x0F00).bx >> 8, 1);
  int10(0x0508);  // no page 8 in 80x25
  EXPECT_EQ(bda_byte(kBdaActivePage), 1);
  int10(0x0001);
  int10(0x0501);
  EXPECT_EQ(bda_word(kBdaPageStart), 2048);  // 40-column pages are 2 KB apart
}

TEST_F(VideoBios, TeletypeWritesTheActivePageAndScrolls) {
  int10(0x0003);
  // The uint8_t cast keeps a negative char from sign-extending into AH. After "two" the cursor is
  // at column 3; two backspaces move it to 1 without erasing, O replaces w, and it ends at column
  // 2.
  for (char ch : std::string("one\r\ntwo\b\bO")) int10(static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(ch)));
  EXPECT_EQ(text_row(0xB800, 0, 0), "one");
  EXPECT_EQ(text_row(0xB800, 0, 1), "tOo");
  EXPECT_EQ(int10(0x0300).dx, 0x0102);
  address_poke(0xB800, 2 * (24 * 80) + 1, 0x1F);  // the bottom row's attribute fills the new row
  int10(0x0200, 0, 0, 0x1800);
  // The line feed on row 24 scrolls the page: row 1 becomes row 0, "last" moves to row 23 and the
  // cursor stays on row 24.
  for (char ch : std::string("last\r\n")) int10(static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(ch)));
  EXPECT_EQ(text_row(0xB800, 0, 0), "tOo");
  EXPECT_EQ(text_row(0xB800, 0, 23), "last");
  EXPECT_EQ(address_peek16(0xB800, 2 * (24 * 80)), 0x1F20);
  EXPECT_EQ(int10(0x0300).dx, 0x1800);
  int10(0x0501);
  // BX is 0 here, yet the character lands on page 1, because teletype output follows the active
  // page.
  int10(0x0E41);
  EXPECT_EQ(text_row(0xB800, 4096, 0), "A");
  EXPECT_EQ(text_row(0xB800, 0, 0), "tOo");
}

}  // namespace
