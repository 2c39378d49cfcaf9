#include "platform/video/hicolor_dac.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/bus/address_space.h"
#include "platform/video/bios_data_area.h"
#include "platform/machine.h"
#include "platform/bus/port_bus.h"
#include "platform/screen/screen_renderer.h"
#include "platform/video/vga.h"
#include "platform/video/video_family.h"
#include "tests/platform/video/video_fixture.h"

using namespace platform;

namespace {

class HicolorDac : public VideoTest {
 protected:
  void TearDown() override {
    unsetenv("IMGPC_VIDEO_VARIANT");
    VideoTest::TearDown();
  }
  static void use_board(const std::string& name, const std::string& variant, const std::string& kb = "") {
    setenv("IMGPC_VIDEO_VARIANT", variant.c_str(), 1);
    use_machine(name, kb);
  }
};

struct DacMode {
  const char* board;
  const char* variant;
  uint16_t ax, bx;  // the call that sets it (after mode 6 on the Everex)
  uint8_t number;
  ModeKind kind;
  uint16_t width, height;
};

const DacMode kModes[] = {
    {"ati", "hicolor", 0x0072, 0, 0x72, ModeKind::kDirect15, 640, 480},
    {"ati", "hicolor", 0x0073, 0, 0x73, ModeKind::kDirect15, 800, 600},
    {"trident", "hicolor", 0x0074, 0, 0x74, ModeKind::kDirect15, 640, 480},
    {"trident", "hicolor", 0x0076, 0, 0x76, ModeKind::kDirect15, 800, 600},
    {"everex", "hicolor", 0x00F0, 0x71, 0x71, ModeKind::kDirect15, 640, 480},
    {"everex", "hicolor", 0x00F0, 0x72, 0x72, ModeKind::kDirect15, 800, 600},
    {"paradise", "speedstar", 0x0072, 0, 0x72, ModeKind::kDirect24, 640, 480},
    {"paradise", "speedstar", 0x0063, 0, 0x63, ModeKind::kDirect15, 800, 600},
    {"tseng4000", "sierra", 0x10F0, 0x2E, 0x2E, ModeKind::kDirect15, 640, 480},
    {"tseng4000", "sierra", 0x10F0, 0x30, 0x30, ModeKind::kDirect15, 800, 600},
};

// Each board's DAC modes by its own call, with their lines as long as the
// pixels need; without the DAC the same call sets nothing.
TEST_F(HicolorDac, EachBoardSetsItsDirectColourModesOnlyWithItsDac) {
  for (const DacMode& m : kModes) {
    SCOPED_TRACE(std::string(m.board) + " " + std::to_string(m.number));
    use_board(m.board, m.variant);
    Registers r = int10(m.ax, m.bx);
    if (m.ax == 0x10F0) { EXPECT_EQ(reg_high(r.ax), 0); }
    ASSERT_NE(vga().mode, nullptr);
    EXPECT_EQ(vga().mode->number, m.number);
    EXPECT_EQ(bda_byte(kBdaVideoMode), m.number);
    EXPECT_EQ(vga().mode->kind, m.kind);
    EXPECT_EQ(vga().mode->width, m.width);
    EXPECT_EQ(vga().mode->height, m.height);
    EXPECT_EQ(vga().mode->bytes_per_line, m.width * (m.kind == ModeKind::kDirect24 ? 3u : 2u));
    use_board(m.board, "");
    r = int10(m.ax, m.bx);
    EXPECT_NE(vga().mode->kind, m.kind);
    if (m.ax == 0x10F0) {
      EXPECT_EQ(reg_high(r.ax), 0x10);  // not answered
    }
  }
}

// The Sierra call takes only the two modes, and only where memory holds them.
TEST_F(HicolorDac, TheSierraCallRefusesWhatItCannotShow) {
  use_board("tseng4000", "sierra", "512");
  EXPECT_EQ(reg_high(int10(0x10F0, 0x2E).ax), 0x01);
  EXPECT_EQ(vga().mode->number, 0x03);
  use_board("tseng4000", "sierra");
  EXPECT_EQ(reg_high(int10(0x10F0, 0x2D).ax), 0x01);
  EXPECT_EQ(reg_low(int10(0x10F1).bx), 0x01);
  EXPECT_EQ(vga().mode->number, 0x03);
}

// 5-5-5 words and R, G, B bytes through the bank window, as the CPU wrote
// them, on the screen; each five bits widen by repeating their top bits.
TEST_F(HicolorDac, TheRendererShowsDirectColourPixelsAcrossBanks) {
  use_board("ati", "hicolor");
  int10(0x0072);
  // Bank 1 of 1280-byte lines: line 51 starts at 65280, so pixel 128 of line 51 is bank 1's first.
  port_out(0x1CE, 0xB2);
  port_out(0x1CF, 1 << 1);
  address_poke16(0xA000, 0, 0x7C1F);  // R 31, G 0, B 31
  address_poke16(0xA000, 2, 0x0210);  // R 0, G 16, B 16
  ScreenPicture p = render_screen();
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 480);
  const uint8_t* px = &p.rgb[(51 * 640 + 128) * 3];
  EXPECT_EQ(std::vector<uint8_t>(px, px + 6), (std::vector<uint8_t>{255, 0, 255, 0, 132, 132}));
  use_board("paradise", "speedstar");
  int10(0x0072);
  port_out16(0x3CE, 0x050F);  // unlock
  port_out16(0x3CE, 0x1009);  // bank 1: 64 KB in 4 KB units
  const uint8_t rgb[] = {1, 2, 3, 250, 128, 7};
  address_copy_in(0xA000, 0, rgb, sizeof rgb);
  p = render_screen();
  ASSERT_EQ(p.width, 640);
  const uint8_t* at = &p.rgb[65536];  // the same bytes: R, G, B as stored
  EXPECT_EQ(std::vector<uint8_t>(at, at + 6), std::vector<uint8_t>(rgb, rgb + 6));
}

// Without a choice the machine is a 1 MB Paradise board with the SpeedStar
// 24X's DAC.
TEST_F(HicolorDac, TheDefaultMachineHasAHicolorDac) {
  unsetenv("IMGPC_VIDEO");
  unsetenv("IMGPC_VIDEO_VARIANT");
  machine_start();
  ASSERT_NE(vga().family, nullptr);
  EXPECT_STREQ(vga().family->name, "paradise");
  EXPECT_EQ(vga().memory.size(), 1024u * 1024);
  int10(0x0072);
  EXPECT_EQ(vga().mode->kind, ModeKind::kDirect24);
  setenv("IMGPC_VIDEO_VARIANT", "", 1);
  machine_start();
  EXPECT_NE(hicolor_dac_mode(0x72), nullptr);  // an empty setting is no setting
  setenv("IMGPC_VIDEO", "paradise", 1);
  machine_start();
  EXPECT_EQ(hicolor_dac_mode(0x72), nullptr);
}

}  // namespace
