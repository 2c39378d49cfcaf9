#include "display/svga/vga_detect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "display/vga/vga_probe.h"
#include "platform/bus/address_space.h"
#include "platform/video/bios_data_area.h"
#include "platform/bus/port_bus.h"
#include "platform/video/vga.h"
#include "platform/video/video_bios.h"
#include "platform/video/video_rom.h"
#include "tests/display/adapter_fixture.h"

using namespace platform;

namespace {

using AdapterDetection = AdapterTest;

constexpr VgaAdapterInfo kVgaWith(uint16_t chip) { return {1, 1, 0, 0, 0, chip}; }

TEST_F(AdapterDetection, EveryMachineGivesItsWholeRecord) {
  struct Case {
    Board board;
    VgaAdapterInfo expected;
  };
  const Case cases[] = {
      {{"vga"}, kVgaWith(SVGA_CHIP_NONE)},
      {{"tseng3000"}, kVgaWith(SVGA_CHIP_TSENG3000)},
      {{"ati"}, kVgaWith(SVGA_CHIP_ATI)},
      {{"paradise"}, kVgaWith(SVGA_CHIP_PARADISE)},
      {{"paradise", "256"}, kVgaWith(SVGA_CHIP_PARADISE)},
      {{"video7"}, kVgaWith(SVGA_CHIP_VIDEO7)},
      {{"trident"}, kVgaWith(SVGA_CHIP_TRIDENT)},
      {{"trident", "512", "2"}, kVgaWith(SVGA_CHIP_TRIDENT)},
      {{"tseng4000"}, kVgaWith(SVGA_CHIP_TSENG4000)},
      {{"tseng4000", "512"}, kVgaWith(SVGA_CHIP_TSENG4000)},
      {{"chip7"}, kVgaWith(SVGA_CHIP_7)},
      {{"chip8"}, kVgaWith(SVGA_CHIP_8)},
      {{"chipstech"}, kVgaWith(SVGA_CHIP_CHIPS_TECH)},
      {{"chip10"}, kVgaWith(SVGA_CHIP_10)},
      {{"everex"}, kVgaWith(SVGA_CHIP_EVEREX)},
      {{"genoa"}, kVgaWith(SVGA_CHIP_GENOA)},
      {{"chip13"}, kVgaWith(SVGA_CHIP_13)},
      {{"oak"}, kVgaWith(SVGA_CHIP_OAK)},
      {{"xga"}, kVgaWith(SVGA_CHIP_XGA)},
      {{"vesa"}, kVgaWith(SVGA_CHIP_VESA)},
      {{"chip17"}, kVgaWith(SVGA_CHIP_17)},
      // The earlier test wins: an ATI board answering the Everex call too.
      {{"ati", "", "", "everex-bios"}, kVgaWith(SVGA_CHIP_ATI)},
      // Below what its test asks, and no later test answers.
      {{"tseng4000", "256"}, kVgaWith(SVGA_CHIP_NONE)},
      {{"trident", "256"}, kVgaWith(SVGA_CHIP_NONE)},
      {{"trident", "", "1"}, kVgaWith(SVGA_CHIP_NONE)},
      {{"video7", "256"}, kVgaWith(SVGA_CHIP_NONE)},
      {{"everex", "256"}, kVgaWith(SVGA_CHIP_NONE)},
      // No display combination call: no chip test, and the CRTC probes run.
      {{"vga-early"}, {0, 0, 0, 1, 0, SVGA_CHIP_NONE}},
      {{"ega"}, {0, 0, 1, 1, 0, SVGA_CHIP_NONE}},
      {{"cga"}, {0, 0, 0, 1, 0, SVGA_CHIP_NONE}},
      {{"mono"}, {0, 0, 0, 0, 1, SVGA_CHIP_NONE}},
      {{"none"}, {0, 0, 0, 0, 0, SVGA_CHIP_NONE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.board.name) + " kb=" + c.board.kb + " rev=" + c.board.revision + " " + c.board.variant);
    use_board(c.board);
    EXPECT_EQ(detect(), c.expected);
  }
}

// No probe leaves a graphics mode on (the Tseng 3000's sets mode 13h and
// then the mode it found, which homes the cursor), and each CRTC probe puts
// back the cursor register it tried.
TEST_F(AdapterDetection, ProbesLeaveTheTextModeAndTheCursorAsTheyWere) {
  struct Case {
    const char* machine;
    bool cursor_kept;
  };
  for (Case c : {Case{"tseng3000", false}, Case{"vga-early", true}, Case{"ega", true}, Case{"mono", true}}) {
    SCOPED_TRACE(c.machine);
    use_board({c.machine});
    video_bios_set_cursor(0, 17, 3);
    uint16_t crtc = bda_word(kBdaCrtcBase);
    port_out(crtc, 0x0F);
    uint8_t cursor_low = port_in(static_cast<uint16_t>(crtc + 1));
    uint8_t mode = bda_byte(kBdaVideoMode);
    detect();
    EXPECT_EQ(bda_byte(kBdaVideoMode), mode);
    port_out(crtc, 0x0F);
    EXPECT_EQ(port_in(static_cast<uint16_t>(crtc + 1)) == cursor_low, c.cursor_kept);
  }
}

// An EGA information answer whose switch setting indexes past the switch
// table is not an EGA configuration.
uint8_t switch_setting = 0;
bool ega_information(Registers& r) {
  if (r.ax != 0x1200 || reg_low(r.bx) != 0x10) return false;
  r.bx = 0x0003;
  r.cx = switch_setting;
  return true;
}

TEST_F(AdapterDetection, EgaSwitchSettingsPastTheTableCountAsNoEga) {
  struct Case {
    uint8_t cl;
    uint16_t ega;
  };
  for (Case c : {Case{0x02, 1}, Case{0x03, 1}, Case{0x09, 1}, Case{0x06, 0}, Case{0x0B, 0}, Case{0x0C, 0},
                 Case{0x0D, 0}, Case{0xFF, 0}}) {
    SCOPED_TRACE(c.cl);
    use_board({"ega"});
    interrupt_unhook(0x10, video_bios);
    interrupt_hook(0x10, ega_information);  // asked before the BIOS
    interrupt_hook(0x10, video_bios);
    switch_setting = c.cl;
    EXPECT_EQ(detect().ega, c.ega);
  }
}

struct Screen {
  std::vector<uint8_t> memory;
  std::array<uint8_t, 768> dac;
  uint8_t mode;
  bool operator==(const Screen&) const = default;
};

Screen screen() { return {vga().memory, vga().dac, bda_byte(kBdaVideoMode)}; }

void paint_mode13() {
  Registers r;
  r.ax = 0x0013;
  interrupt_call(0x10, r);
  for (uint16_t i = 0; i < 64000; ++i) address_poke(0xA000, i, static_cast<uint8_t>(i * 7 + (i >> 8)));
  port_out(0x3C8, 0);
  for (int i = 0; i < 768; ++i) port_out(0x3C9, static_cast<uint8_t>(63 - i % 64));
}

TEST_F(AdapterDetection, ASecondDetectionLeavesTheFrameAndTheDac) {
  for (const char* name : {"vga", "tseng3000", "tseng4000", "xga", "chip13", "chip17", "ati", "video7"}) {
    SCOPED_TRACE(name);
    use_board({name});
    VgaAdapterInfo first = detect();
    paint_mode13();
    Screen before = screen();
    EXPECT_EQ(detect(), first);
    EXPECT_TRUE(screen() == before);
  }
  // What the kept answer spares: the Tseng 3000's probe sets a mode.
  use_board({"tseng3000"});
  paint_mode13();
  Screen before = screen();
  detect();
  EXPECT_FALSE(screen() == before);
}

// Tseng and Trident texts are found anywhere in the first 4096 bytes of the
// ROM; the STB text only in the first 1024.
TEST_F(AdapterDetection, RomSearchesReachTheirLastPositionAndNoFurther) {
  struct Case {
    const char* board;
    uint16_t at;
    const char* text;
    uint16_t chip;
  };
  for (Case c : {Case{"tseng4000", 0x0FFF, "Tseng", SVGA_CHIP_TSENG4000}, Case{"tseng4000", 0x1000, "Tseng", 0},
                 Case{"tseng4000", 0x03FF, "STB", SVGA_CHIP_TSENG4000}, Case{"tseng4000", 0x0400, "STB", 0},
                 Case{"trident", 0x0FFF, "TRIDENT", SVGA_CHIP_TRIDENT}, Case{"trident", 0x1000, "TRIDENT", 0}}) {
    SCOPED_TRACE(std::string(c.board) + " " + c.text + " at " + std::to_string(c.at));
    use_board({c.board});
    video_rom_write(0, std::string(0x1100, '\0'));  // the family's own texts gone
    video_rom_write(c.at, c.text);
    EXPECT_EQ(detect().chip, c.chip);
  }
}

// Oak's extension register 11h not writable: the ROM text decides, in any
// option-ROM segment.
struct OakWithoutBankRegister {
  static inline uint8_t index = 0;
  static uint8_t in(uint16_t port) { return port == 0x3DE ? index : index == 0x0D ? 0x80 : 0xFF; }
  static void out(uint16_t port, uint8_t value) {
    if (port == 0x3DE) index = value;
  }
};

TEST_F(AdapterDetection, OakIsFoundByItsRomTextWhenTheRegisterDoesNotAnswer) {
  use_board({"oak"});
  port_claim(0x3DE, 0x3DF, OakWithoutBankRegister::in, OakWithoutBankRegister::out);
  EXPECT_EQ(detect().chip, SVGA_CHIP_OAK);

  use_board({"vga"});
  port_claim(0x3DE, 0x3DF, OakWithoutBankRegister::in, OakWithoutBankRegister::out);
  EXPECT_EQ(detect().chip, SVGA_CHIP_NONE);
  vga_detect_reset();
  const char text[] = "OAK+TECH";
  for (uint16_t i = 0; i < 8; ++i)
    address_poke(0xE000, static_cast<uint16_t>(0x0118 + i), static_cast<uint8_t>(text[i]));
  EXPECT_EQ(detect().chip, SVGA_CHIP_OAK);
}

// Chips and Technologies without its set-up port answers through its BIOS.
uint8_t nothing_in(uint16_t) { return 0xFF; }
void nothing_out(uint16_t, uint8_t) {}

TEST_F(AdapterDetection, ChipsTechIsFoundThroughItsBiosWithoutTheSetupPort) {
  struct Case {
    const char* kb;
    uint16_t chip;
  };
  for (Case c : {Case{"512", SVGA_CHIP_CHIPS_TECH}, Case{"256", SVGA_CHIP_NONE}}) {
    SCOPED_TRACE(c.kb);
    use_board({"chipstech", c.kb});
    port_claim(0x104, 0x104, nothing_in, nothing_out);
    EXPECT_EQ(detect().chip, c.chip);
  }
}

TEST_F(AdapterDetection, WritabilityProbesRestoreWhatTheyTried) {
  use_board({"chip7"});
  port_out(0x3D0, 0x5A);
  EXPECT_TRUE(vga_port_writable(0x3D0, 0xFF));
  EXPECT_EQ(port_in(0x3D0), 0x5A);
  EXPECT_FALSE(vga_port_writable(0x3CD, 0x01));  // no Tseng segment select here
  use_board({"tseng4000"});
  port_out(0x3D4, 0x33);
  port_out(0x3D5, 0x05);
  EXPECT_TRUE(vga_indexed_reg_writable(0x3D4, 0x33, 0x0F));
  EXPECT_FALSE(vga_indexed_reg_writable(0x3D4, 0x33, 0xF0));  // four bits only
  port_out(0x3D4, 0x33);
  EXPECT_EQ(port_in(0x3D5), 0x05);
}

}  // namespace
