/*
 * Checks the emulated Targa board through its ports and memory window, and the picture rendered
 * from its memory. IMGPC_TARGA describes the board and machine_start() builds it, so use() sets
 * the variable and restarts the machine before a test touches the hardware. Ports are offsets from
 * the board's base, and targa_board_state() shows the memory and registers behind them. Refused
 * settings leave through the exit hook, which the test turns into an exception.
 */
#include "platform/machine.h"
#include "platform/targa/targa_board.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/bus/address_space.h"
#include "platform/bus/interrupts.h"
#include "platform/bus/port_bus.h"
#include "platform/dos/program_exit.h"
#include "platform/screen/targa_picture.h"

using namespace platform;

namespace {

class TargaBoardDevice : public ::testing::Test {
 protected:
  // The setting is depth, I/O base and window segment, the last two in hex: a 32-bit board at port
  // 2A0h with its window at E000h.
  void SetUp() override { use("32,2A0,E000"); }
  void TearDown() override {
    unsetenv("IMGPC_TARGA");
    dos_set_exit_hook(nullptr);
    // The restart follows the unsetenv, so the machine left for the next test is not built from
    // this test's setting.
    machine_start();
  }
  static void use(const char* setting) {
    setenv("IMGPC_TARGA", setting, 1);
    machine_start();
  }
  static void set_video_mode(uint8_t mode) {
    Registers r;
    r.ax = mode;
    interrupt_call(0x10, r);
  }
};

struct Exited {
  int code;
};

TEST_F(TargaBoardDevice, LineCounterHoldsEachValueTwiceAndWrapsAfterTheLastLine) {
  std::vector<uint8_t> reads;
  for (int i = 0; i < 2 * kTargaFrameLines * 2; ++i) reads.push_back(port_in(0x2A0 + 0xC00));
  int run = 1;
  for (size_t i = 1; i < reads.size(); ++i) {
    EXPECT_LE(reads[i], kTargaLastCountedLine);
    if (reads[i] == reads[i - 1]) {
      ++run;
      continue;
    }
    // A run is checked when the value changes, so the last one, which the end of the loop may cut
    // short, is not judged.
    EXPECT_GE(run, 2) << "value " << int{reads[i - 1]} << " at read " << i;
    EXPECT_TRUE(reads[i] == reads[i - 1] + 1 || reads[i] == 0) << "read " << i;
    run = 1;
  }
  EXPECT_EQ(*std::max_element(reads.begin(), reads.end()), kTargaLastCountedLine);
  // The field bit changes once a frame.
  uint8_t field = port_in(0x2A0 + 0xC02) & 1;
  int changes = 0;
  for (int i = 0; i < 4 * kTargaFrameLines; ++i) {
    uint8_t now = port_in(0x2A0 + 0xC02) & 1;
    changes += now != field;
    field = now;
  }
  // With two reads to a line, 4 * kTargaFrameLines reads span two frames, so the bit changes twice
  // wherever in a frame the loop began.
  EXPECT_EQ(changes, 2);
}

// The window answers only where the adapter leaves the addresses alone.
TEST_F(TargaBoardDevice, WindowLiesBeneathTheVideoAdapter) {
  // Base and segment are left out here and default to 220h and A000h.
  use("16");
  TargaBoardState& b = targa_board_state();
  address_poke16(0xA000, 0x10, 0x1234);  // text mode: A000h is the board's
  EXPECT_EQ(b.memory[0x10] | b.memory[0x11] << 8, 0x1234);
  set_video_mode(0x13);
  // Mode 13h gives A000h to the video adapter, so this word goes there and the board keeps 1234h.
  address_poke16(0xA000, 0x10, 0xBEEF);
  EXPECT_EQ(b.memory[0x10] | b.memory[0x11] << 8, 0x1234);
  set_video_mode(0x03);
  EXPECT_EQ(address_peek16(0xA000, 0x10), 0x1234);
}

TEST_F(TargaBoardDevice, PageRegisterPicksA32KBlockOfBoardMemory) {
  TargaBoardState& b = targa_board_state();
  // 512 * 512 * 4 bytes are 1 MB, or 32 pages of 32 KB. Page 31 at offset 7FFFh is therefore byte
  // FFFFFh, the last one.
  ASSERT_EQ(b.memory.size(), 512u * 512 * 4);
  port_out(0x2A0 + 0x802, 31);
  address_poke(0xE000, 0x7FFF, 0x5A);
  EXPECT_EQ(b.memory.back(), 0x5A);
  port_out(0x2A0 + 0x802, 32);  // past the end: wraps to the start
  address_poke(0xE000, 0, 0xA5);
  EXPECT_EQ(b.memory.front(), 0xA5);
  // Nothing beyond the window is the board's.
  address_poke(0xE800, 0, 0x77);
  // Page 0 is selected by now, so a window longer than 32 KB would have put the 77h here.
  EXPECT_EQ(b.memory[0x8000], 0);
}

TEST_F(TargaBoardDevice, MemoryControlAnswersTheProbes) {
  const uint16_t control = 0x2A0 + 0x800;
  // This value goes in while the window is open, so the final read can tell whether the 2222h was
  // dropped.
  address_poke16(0xE000, 0, 0x1111);
  port_out16(control, 0xFFFF);
  EXPECT_EQ(address_peek16(0xE000, 0), 0xFFFF);
  address_poke16(0xE000, 0, 0x2222);  // dropped
  port_out16(control, 0x7FFE);
  address_poke16(0xE000, 2, 0x3333);  // identify: the type word, not the data
  port_out16(control, 0);
  EXPECT_EQ(address_peek16(0xE000, 0), 0x1111);
  // The word stored at offset 2 is the board's depth, 32, and not the 3333h that was written.
  EXPECT_EQ(address_peek16(0xE000, 2), 32);
}

TEST_F(TargaBoardDevice, OnlyAnEightBitDacBoardAnswersTheDacTest) {
  for (auto [setting, answers] : {std::pair{"8dac,220", true}, std::pair{"8,220", false}}) {
    use(setting);
    // The base is 220h, so 620h is base + 400h. The value 3Ch goes in after 82h, then the same
    // steps are repeated and one read at A22h returns it.
    port_out(0x620, 0x72);
    port_out(0x622, 0x7D);
    port_out(0x620, 0x82);
    port_out(0x622, 0x3C);
    port_out(0x620, 0x72);
    port_out(0x622, 0x7D);
    port_out(0x620, 0x82);
    EXPECT_EQ(port_in(0xA22), answers ? 0x3C : 0xFF) << setting;
    EXPECT_EQ(port_in(0xA22), 0xFF) << "one access only";
  }
}

TEST_F(TargaBoardDevice, CrtcRegistersTakeTheirNinthBitFromTheControlWord) {
  TargaBoardState& b = targa_board_state();
  port_out16(0x2A0 + 0xC00, 0x0001);
  port_out(0x2A0 + 0x401, 0x07);
  // Port base + 401h takes both index and data. Under control word 0001h the 07h picked the
  // register; under 00C1h the FFh is its data and the control word adds bit 8, giving 1FFh.
  port_out16(0x2A0 + 0xC00, 0x00C1);
  port_out(0x2A0 + 0x401, 0xFF);
  EXPECT_EQ(b.crtc[7], 0x1FF);
  EXPECT_EQ(b.control_word, 0x00C1);
}

TEST_F(TargaBoardDevice, SettingChoosesTheBoardOrNone) {
  struct Case {
    const char* setting;
    int depth;
    uint16_t base, segment;
  };
  // Fields left out take their defaults, and the base may carry a trailing h in either case of hex
  // digits.
  for (const Case& c : {Case{"16", 16, 0x220, 0xA000}, Case{"8dac,2f0h,8000", kTargaDepth8Dac, 0x2F0, 0x8000},
                        Case{"24,200", 24, 0x200, 0xA000}, Case{"none", 0, 0, 0}}) {
    use(c.setting);
    const TargaBoardState& b = targa_board_state();
    EXPECT_EQ(b.depth, c.depth) << c.setting;
    EXPECT_EQ(b.io_base, c.base) << c.setting;
    EXPECT_EQ(b.segment, c.segment) << c.setting;
  }
  EXPECT_EQ(port_in(0x220 + 0xC00), 0xFF);  // none: nothing on the bus
  EXPECT_TRUE(render_targa_picture().rgb.empty());
  dos_set_exit_hook([](int code) { throw Exited{code}; });
  // In turn: a depth, two bases and two segments that are not accepted, then a fourth field.
  for (const char* bad : {"12", "16,225", "16,300", "16,220,A800", "16,220,7000", "16,220,A000,1"}) {
    setenv("IMGPC_TARGA", bad, 1);
    try {
      machine_start();
      ADD_FAILURE() << bad << " was taken";
    } catch (const Exited& e) { EXPECT_EQ(e.code, 120) << bad; }
  }
}

TEST_F(TargaBoardDevice, PictureShowsLinesBottomUpInTheBoardsPixelFormat) {
  struct Case {
    const char* setting;
    std::vector<uint8_t> pixel;
  };
  // The 16-bit pixel is stored low byte first: 7C1Fh has red and blue at 31 and green at 0. The
  // 24-bit one is stored blue, green, red, and its fourth byte does not show.
  for (const Case& c : {Case{"8", {0x80}}, Case{"16", {0x1F, 0x7C}}, Case{"24", {0x10, 0x20, 0x30, 0x99}}}) {
    use(c.setting);
    TargaBoardState& b = targa_board_state();
    // A board that is switched off still gives a full-size black picture, whereas no board at all
    // gives an empty one.
    EXPECT_EQ(render_targa_picture().rgb, std::vector<uint8_t>(512 * 480 * 3, 0)) << "display off";
    std::copy(c.pixel.begin(), c.pixel.end(), b.memory.begin() + 3 * b.pixel_bytes);  // line 0, column 3
    port_out16(b.io_base + 0xC00, 1);
    ScreenPicture p = render_targa_picture();
    ASSERT_EQ(p.width, 512);
    ASSERT_EQ(p.height, 480);
    const uint8_t* rgb = &p.rgb[(479 * 512 + 3) * 3];
    std::vector<uint8_t> want = c.pixel.size() == 1   ? std::vector<uint8_t>{0x80, 0x80, 0x80}
                                : c.pixel.size() == 2 ? std::vector<uint8_t>{0xFF, 0x00, 0xFF}
                                                      : std::vector<uint8_t>{0x30, 0x20, 0x10};
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 3), want) << c.setting;
  }
}

}  // namespace
