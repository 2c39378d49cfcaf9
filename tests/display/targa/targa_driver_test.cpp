#include "display/targa/targa_driver.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "display/targa/targa_probe.h"
#include "display/targa/targa_registers.h"
#include "platform/bus/address_space.h"
#include "platform/bus/port_bus.h"
#include "tests/display/targa/targa_fixture.h"

using platform::PortAccess;

namespace {

std::string hex(unsigned value, int digits) {
  std::ostringstream text;
  text << std::uppercase << std::hex << std::setw(digits) << std::setfill('0') << value;
  return text.str();
}

// The board's port accesses as a person reads them: a CRT controller
// write (index and data with their two control-word writes) as one line,
// a run of status reads as "wait", other accesses by register.
std::vector<std::string> readable(const std::vector<PortAccess>& trace, uint16_t base) {
  std::vector<std::string> out;
  for (size_t i = 0; i < trace.size(); ++i) {
    const PortAccess& a = trace[i];
    auto offset = static_cast<uint16_t>(a.port - base);
    if (!a.write) {
      if (offset == 0xC00 || offset == 0xC02) {
        if (out.empty() || out.back() != "wait") out.push_back("wait");
      } else {
        out.push_back("in " + hex(offset, 3));
      }
      continue;
    }
    if (offset == 0xC00 && i + 3 < trace.size() && trace[i + 1].port == base + 0x401 &&
        trace[i + 3].port == base + 0x401 && (a.value & 0x40) == 0) {
      unsigned value = trace[i + 3].value | (trace[i + 2].value & 0x80) << 1;
      out.push_back("crtc " + hex(trace[i + 1].value, 2) + "=" + hex(value, 3));
      i += 3;
      continue;
    }
    out.push_back(hex(offset, 3) + (a.bits == 16 ? ":=" : "=") + hex(a.value, a.bits / 4));
  }
  return out;
}

using TargaDriver = TargaTest;

// A 16-bit board at 220h/A000h named by TARGA, TARGASET Y30: the memory
// type, then the start-up in order, then the display switched on.
TEST_F(TargaDriver, OpenProgramsTheBoardInOrder) {
  set_env("TARGA", "37");
  set_env("TARGASET", "Y30");
  platform::port_trace_start();
  ASSERT_TRUE(targa_open());
  std::vector<std::string> want = {
      // targa_memory_type
      "C00:=0001", "800:=0000", "800:=7FFE", "800:=0000", "C00:=0000",
      // registers 402h, the control byte, the control word
      "402=80", "402=90", "000=20", "C00:=0001",
      // display mode into register 20, the start table, the timing
      "crtc 14=000", "C00:=0041", "crtc 06=000", "crtc 07=1FF", "crtc 0C=014", "crtc 0D=016", "crtc 0E=000",
      "crtc 0F=1FF", "crtc 10=000", "crtc 11=000", "crtc 12=000", "crtc 13=004", "in 800", "crtc 00=055", "crtc 01=155",
      "crtc 08=055", "crtc 09=055", "crtc 04=160", "crtc 05=001", "000:=0000", "002:=0000",
      // Y30: the window 20..230
      "crtc 02=014", "crtc 03=0E6", "crtc 0A=014", "crtc 0B=0E6", "800:=0000", "000=20", "000=20", "403=38", "wait",
      // targa_open: control 1 and the display on
      "C00:=0001", "wait", "crtc 14=000", "C00:=0041", "C00:=0041"};
  EXPECT_EQ(readable(platform::port_trace_stop(), 0x220), want);
  EXPECT_EQ(targa_board->y_shift, 10);
  const platform::TargaBoardState& device = platform::targa_board_state();
  EXPECT_EQ(device.crtc[2], 20);
  EXPECT_EQ(device.crtc[3], 230);
  EXPECT_EQ(targa_screen_width, 512);
  EXPECT_EQ(targa_screen_height, 480);
}

TEST_F(TargaDriver, DisplayLinesSetTheWindowAndRegister403) {
  struct Case {
    const char* targaset;
    int first, last;
    uint16_t reg403;
  };
  // A saturated shift puts the window out of reach, and nothing worse.
  for (const Case& c : {Case{"P300", 20, 261, 15}, Case{"", 40, 240, 56}, Case{"Y-40", 59, 261, 56},
                        Case{"Y5 P10", 130, 140, 246}, Case{"Y99999", 20, 240 - 32747, 56}}) {
    use_board("16");
    set_env("TARGASET", c.targaset);
    ASSERT_TRUE(targa_open()) << c.targaset;
    const platform::TargaBoardState& device = platform::targa_board_state();
    EXPECT_EQ(device.crtc[2], c.first) << c.targaset;
    EXPECT_EQ(device.crtc[3], c.last & 0x1FF) << c.targaset;
    EXPECT_EQ(device.block400[3], c.reg403) << c.targaset;
  }
}

TEST_F(TargaDriver, DepthFromArgumentTargasetTargaOrProbe) {
  struct Case {
    const char* board;
    const char* targa;  // null: unset
    const char* targaset;
    int16_t argument;
    int16_t depth;
    uint16_t memory_bits, bytes_per_pixel;
  };
  // Without TARGA the probe's answer replaces the depth asked for.
  for (const Case& c : {Case{"16", "37", "T16", 24, 24, 32, 3}, Case{"32", nullptr, "T16", -1, 32, 32, 4},
                        Case{"16", "37", "T32", -1, 32, 32, 4}, Case{"32", "37", "", -1, 32, 32, 4},
                        Case{"8dac", "37", "", -1, -8, 8, 1}, Case{"none", "37", "", -1, 16, 16, 2},
                        Case{"8", nullptr, "", -1, 8, 8, 1}}) {
    use_board(c.board);
    if (c.targa != nullptr) set_env("TARGA", c.targa);
    set_env("TARGASET", c.targaset);
    targa_init(c.argument);
    EXPECT_EQ(targa_board->bits_per_pixel, c.depth) << c.board << " " << c.targaset;
    EXPECT_EQ(targa_board->memory_bits, c.memory_bits) << c.board;
    EXPECT_EQ(targa_board->bytes_per_pixel, c.bytes_per_pixel) << c.board;
    EXPECT_EQ(targa_board->memory_words, c.memory_bits / 16) << c.board;
  }
}

// Repeated switch digits each count: 4477 is 240h and A000h, where the board
// answers. A sum where no board can be gets no answer, and the start touches
// no port there (5556 would be the VGA's attribute controller), nor does closing.
TEST_F(TargaDriver, SwitchSumsFindTheBoardOrNone) {
  use_board("16,240,A000");
  set_env("TARGA", "4477");
  ASSERT_TRUE(targa_open());
  EXPECT_EQ(targa_board->io_base, 0x240);
  EXPECT_EQ(targa_board->memory_segment, 0xA000);
  for (const char* targa : {"5556", "22", "5555", "888888888888888888", "44444444"}) {
    SCOPED_TRACE(targa);
    use_board("16,240,A000");
    set_env("TARGA", targa);
    platform::port_trace_start();
    EXPECT_FALSE(targa_open());
    EXPECT_FALSE(targa_is_open());
    targa_close();
    targa_show_begin();
    targa_show_end();
    EXPECT_TRUE(platform::port_trace_stop().empty());
  }
}

TEST_F(TargaDriver, ProbeFindsABoardAwayFromTheDefaults) {
  // The EMS page frame at D000h reads all ones where nothing is mapped: it
  // must not pass for the board's window.
  for (const char* setting : {"32,2A0,E000", "24,2F0,D000", "8dac,200,8000"}) {
    use_board(setting);
    ASSERT_TRUE(targa_open()) << setting;
    const platform::TargaBoardState& device = platform::targa_board_state();
    EXPECT_EQ(targa_board->io_base, device.io_base) << setting;
    EXPECT_EQ(targa_board->memory_segment, device.segment) << setting;
    EXPECT_EQ(targa_board->bits_per_pixel, device.depth) << setting;
  }
  // The 8dac board's extra registers got their defaults.
  const platform::TargaBoardState& device = platform::targa_board_state();
  EXPECT_EQ(device.extra[4], 50);
  EXPECT_EQ(device.extra[5], 50);
  EXPECT_EQ(device.extra[3], 0);
}

TEST_F(TargaDriver, ProbesOfTheBoardsParts) {
  use_board("8dac,250,E000");
  EXPECT_TRUE(targa_probe_port(0x250));
  EXPECT_FALSE(targa_probe_port(0x240));
  EXPECT_TRUE(targa_probe_memory(0x250, 0xE000));
  EXPECT_FALSE(targa_probe_memory(0x250, 0xA000));  // plain memory beneath the text mode
  EXPECT_FALSE(targa_probe_memory(0x250, 0xD000));  // an empty EMS frame
  EXPECT_EQ(targa_memory_type(0x250, 0xE000), TARGA_DEPTH_8DAC);
  EXPECT_EQ(targa_memory_type(0x250, 0x8000), -1);
  EXPECT_EQ(targa_probe_dac(0x250), TARGA_DEPTH_8DAC);
  use_board("8,250,E000");
  EXPECT_EQ(targa_probe_dac(0x250), 8);
  // The probes leave the window's memory as they found it.
  platform::address_poke16(0xE000, 0, 0xFFFF);
  platform::address_poke16(0xE000, 2, 0x1234);
  EXPECT_TRUE(targa_probe_memory(0x250, 0xE000));
  EXPECT_EQ(targa_memory_type(0x250, 0xE000), 8);
  EXPECT_EQ(platform::address_peek16(0xE000, 0), 0xFFFF);
  EXPECT_EQ(platform::address_peek16(0xE000, 2), 0x1234);
}

uint8_t toggling_in(uint16_t) {
  static uint8_t bit = 0;
  return bit ^= 1;
}
void ignore_out(uint16_t, uint8_t) {}

// Without a board the start gives up after a bounded number of reads, and
// a field bit that never settles does not hold the driver either.
TEST_F(TargaDriver, AbsentOrRunawayBoardEndsTheWaits) {
  use_board("none");
  platform::port_trace_start();
  EXPECT_FALSE(targa_open());
  size_t reads = 0;
  for (const PortAccess& a : platform::port_trace_stop()) reads += !a.write;
  // 1000 counter reads at each of 16 bases, then one blank wait of 20000 stable reads.
  EXPECT_LE(reads, 16 * 1000 + 2 * 20000 + 100);
  EXPECT_FALSE(targa_is_open());
  EXPECT_EQ(targa_board->io_base, 0x220);
  EXPECT_EQ(targa_board->memory_segment, 0xA000);
  EXPECT_EQ(targa_board->bits_per_pixel, 16);

  platform::port_claim(0x220 + 0xC02, 0x220 + 0xC02, toggling_in, ignore_out);
  platform::port_trace_start();
  targa_wait_toggle();
  EXPECT_LE(platform::port_trace_stop().size(), 21u);
}

TEST_F(TargaDriver, MapAddressByDisplayModeAndDepth) {
  struct Case {
    const char* board;
    uint16_t mode;
    int16_t x, y, buffer;
    uint16_t offset;
    int16_t page;
  };
  const Case cases[] = {
      {"16", 0, 10, 33, -1, 0x0414, 1}, {"8", 0, 10, 33, -1, 0x420A, 0},   {"32", 0, 10, 33, -1, 0x0828, 2},
      {"24", 0, 10, 33, -1, 0x0828, 2}, {"16", 0, 511, 31, -1, 0x7FFE, 0}, {"16", 0, 512, 32, -1, 0x0000, 1},
      {"8", 1, 0, 511, -1, 0x7E00, 7},  {"16", 2, 10, 33, 1, 0x0414, 9},   {"16", 3, 10, 33, -1, 0x0414, 9},
      {"8", 4, 10, 33, -1, 0x210A, 0},  {"8", 4, 10, 33, 2, 0x210A, 4},    {"32", 5, 255, 255, -1, 0x7FFC, 15},
  };
  for (const Case& c : cases) {
    use_board(c.board);
    ASSERT_TRUE(targa_open());
    targa_board->display_mode = c.mode;
    uint16_t offset = 0;
    int16_t page = 0;
    targa_map_address(&offset, &page, c.x, c.y, c.buffer);
    EXPECT_EQ(offset, c.offset) << c.board << " mode " << c.mode << " " << c.x << "," << c.y;
    EXPECT_EQ(page, c.page) << c.board << " mode " << c.mode << " " << c.x << "," << c.y;
  }
}

TEST_F(TargaDriver, SamePageIsWrittenOnce) {
  ASSERT_TRUE(targa_open());
  platform::port_trace_start();
  targa_set_page(3);
  targa_set_page(3);
  targa_set_page(4);
  EXPECT_EQ(platform::port_trace_stop(), (std::vector<PortAccess>{{0xA22, 3, 8, true}, {0xA22, 4, 8, true}}));
}

// A row longer than the line, or one that starts near the line's end,
// stops at the line's end: nothing past the window or the line changes.
TEST_F(TargaDriver, WriteLineClipsToTheLineAndTheWindow) {
  ASSERT_TRUE(targa_open());
  std::vector<uint8_t> row(640 * 2, 0xAB);
  targa_write_line(row.data(), 0, 639, 31, -1);  // the last line of page 0
  targa_write_line(row.data(), 500, 519, 0, -1);
  const platform::TargaBoardState& b = platform::targa_board_state();
  for (int x = 0; x < 512; ++x) ASSERT_EQ(board_pixel(x, 31), (std::vector<uint8_t>{0xAB, 0xAB})) << x;
  EXPECT_EQ(board_pixel(0, 32), (std::vector<uint8_t>{0, 0}));
  EXPECT_EQ(board_pixel(499, 0), (std::vector<uint8_t>{0, 0}));
  EXPECT_EQ(board_pixel(511, 0), (std::vector<uint8_t>{0xAB, 0xAB}));
  EXPECT_EQ(board_pixel(0, 1), (std::vector<uint8_t>{0, 0}));
  EXPECT_EQ(platform::address_peek(0xA800, 0), 0);  // just past the window
  EXPECT_EQ(b.page, 0);
}

TEST_F(TargaDriver, TwentyFourBitBoardKeepsFourBytesAPixel) {
  use_board("24");
  ASSERT_TRUE(targa_open());
  const uint8_t row[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  targa_write_line(row, 0, 2, 1, -1);
  EXPECT_EQ(board_pixel(0, 1), (std::vector<uint8_t>{1, 2, 3, 0}));
  EXPECT_EQ(board_pixel(2, 1), (std::vector<uint8_t>{7, 8, 9, 0}));
  EXPECT_EQ(board_pixel(0, 0), (std::vector<uint8_t>{0, 0, 0, 0}));  // line 1 does not overlap line 0
  EXPECT_EQ(board_pixel(0, 2), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST_F(TargaDriver, CloseSwitchesTheDisplayOffAndKeepsTheBoard) {
  ASSERT_TRUE(targa_open());
  EXPECT_EQ(platform::targa_board_state().control_word & 3, 1);
  targa_close();
  EXPECT_EQ(platform::targa_board_state().control_word & 3, 0);
  EXPECT_TRUE(targa_is_open());
  EXPECT_EQ(targa_unsupported(0), ERR_UNSUPPORTED);
}

TEST_F(TargaDriver, ShowBeginAndEndRestoreTheModeField) {
  ASSERT_TRUE(targa_open());
  targa_set_mode_field(3);
  targa_show_begin();
  EXPECT_EQ(targa_saved_mode, 3);
  EXPECT_EQ(targa_board->control_word & 0xB000, 0xB000);  // bits 12-13 and 15
  targa_show_end();
  EXPECT_EQ(targa_board->display_mode, 3);
  EXPECT_EQ(targa_board->control_word & 0x3038, 0x0018);
  EXPECT_EQ(platform::targa_board_state().control_word, targa_board->control_word);
}

}  // namespace
