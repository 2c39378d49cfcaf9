#include "display/svga/svga_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "display/svga/svga_bank.h"
#include "display/svga/svga_extensions.h"
#include "platform/bus/port_bus.h"
#include "tests/display/adapter_fixture.h"

using namespace platform;

namespace {

using SetupFn = ErrorCode (*)(uint16_t, uint16_t*, uint16_t*);
using SvgaSetup = AdapterTest;

ErrorCode setup_tseng(uint16_t mode, uint16_t* w, uint16_t* h) { return svga_setup_tseng(mode, w, h, 0); }
ErrorCode setup_tseng_wide(uint16_t mode, uint16_t* w, uint16_t* h) { return svga_setup_tseng(mode, w, h, 1); }

struct Size {
  uint16_t mode, width, height;  // width 0: refused
};

struct Family {
  Board board;
  SetupFn setup;
  BankSwitchFn bank_switch;
  std::vector<Size> modes;
};

void earlier_bank(uint16_t) {}
constexpr SvgaBankState kEarlier{0x1234, 32, earlier_bank};

bool operator==(const SvgaBankState& a, const SvgaBankState& b) {
  return a.video_segment == b.video_segment && a.window_kb == b.window_kb && a.bank_switch == b.bank_switch;
}

// Every listed mode with its size, the refusals the chips make, and modes
// outside each list (0x13 and a neighbour of the list).
TEST_F(SvgaSetup, SetupsReportTheirModeSizesAndRefusalsChangeNothing) {
  const Family families[] = {
      {{"trident"},
       svga_setup_trident,
       svga_bank_trident,
       {{0x5C, 640, 400}, {0x5D, 640, 480}, {0x5E, 800, 600}, {0x62, 1024, 768}, {0x5F, 0, 0}, {0x13, 0, 0}}},
      {{"trident", "", "2"}, svga_setup_trident, svga_bank_trident, {{0x5E, 800, 600}, {0x62, 0, 0}}},
      {{"trident", "512"}, svga_setup_trident, svga_bank_trident, {{0x5D, 640, 480}, {0x62, 0, 0}}},
      {{"chip17"}, svga_setup_trident, svga_bank_trident, {{0x5C, 640, 400}, {0x62, 0, 0}}},
      {{"ati"},
       svga_setup_ati,
       svga_bank_ati,
       {{0x61, 640, 400}, {0x62, 640, 480}, {0x63, 800, 600}, {0x64, 1024, 768}, {0x60, 0, 0}, {0x65, 0, 0}}},
      {{"video7"},
       svga_setup_video7,
       svga_bank_video7,
       {{0x66, 640, 400},
        {0x67, 640, 480},
        {0x68, 720, 540},
        {0x69, 800, 600},
        {0x1A, 640, 400},
        {0x1B, 640, 480},
        {0x1C, 720, 540},
        {0x1D, 800, 600},
        {0x19, 0, 0},
        {0x1E, 0, 0},
        {0x6A, 0, 0}}},
      {{"paradise"},
       svga_setup_paradise,
       svga_bank_paradise,
       {{0x5C, 800, 600}, {0x5E, 640, 400}, {0x5F, 640, 480}, {0x60, 1024, 768}, {0x5D, 0, 0}}},
      {{"tseng3000"},
       setup_tseng,
       svga_bank_tseng3000,
       {{0x2D, 640, 350},
        {0x2E, 640, 480},
        {0x2F, 720, 512},
        {0x30, 800, 600},
        {0x31, 1024, 768},
        {0x38, 1024, 768},
        {0x32, 0, 0}}},
      {{"tseng4000"},
       setup_tseng,
       svga_bank_tseng4000,
       {{0x2D, 640, 350},
        {0x2E, 640, 480},
        {0x2F, 640, 400},
        {0x30, 800, 600},
        {0x31, 1024, 768},
        {0x38, 1024, 768},
        {0x2C, 0, 0}}},
      {{"tseng4000", "512"}, setup_tseng, svga_bank_tseng4000, {{0x30, 800, 600}, {0x38, 0, 0}}},
      {{"tseng4000", "512"},
       setup_tseng_wide,
       svga_bank_tseng4000,
       {{0x30, 800, 600}, {0x2D, 640, 480}, {0x2F, 640, 480}, {0x38, 0, 0}, {0x13, 0, 0}}},
      {{"chip7"},
       svga_setup_chip7,
       svga_bank_chip7,
       {{0x60, 640, 400}, {0x61, 640, 480}, {0x62, 800, 600}, {0x63, 1024, 768}, {0x64, 0, 0}}},
      {{"chip8"},
       svga_setup_chip8,
       svga_bank_chip8,
       {{0x60, 640, 400}, {0x61, 640, 480}, {0x62, 800, 600}, {0x63, 1024, 768}, {0x5F, 0, 0}}},
      {{"chipstech"},
       svga_setup_chips_tech,
       svga_bank_chips_tech,
       {{0x78, 640, 400}, {0x79, 640, 480}, {0x7A, 640, 480}, {0x7B, 800, 600}, {0x7C, 0, 0}}},
      {{"chip10"}, svga_setup_chip10, svga_bank_chip10, {{0x2E, 640, 480}, {0x2D, 0, 0}, {0x2F, 0, 0}}},
      {{"everex"},
       svga_setup_everex,
       svga_bank_everex,
       {{0x13, 320, 200}, {0x14, 640, 400}, {0x30, 640, 480}, {0x31, 800, 600}, {0x32, 1024, 768}, {0x15, 0, 0}}},
      {{"genoa"},
       svga_setup_genoa,
       svga_bank_genoa,
       {{0x5B, 640, 350},
        {0x5C, 640, 480},
        {0x5D, 720, 512},
        {0x5E, 800, 600},
        {0x7E, 640, 400},
        {0x5F, 0, 0},
        {0x7D, 0, 0}}},
      {{"chip13"},
       svga_setup_chip13,
       svga_bank_chip13,
       {{0x5C, 800, 600}, {0x5D, 640, 400}, {0x5E, 640, 400}, {0x5F, 640, 480}, {0x5B, 0, 0}}},
      {{"oak"}, svga_setup_oak, svga_bank_oak, {{0x53, 640, 480}, {0x54, 800, 600}, {0x55, 0, 0}, {0x13, 0, 0}}},
  };
  for (const Family& f : families) {
    SCOPED_TRACE(std::string(f.board.name) + " kb=" + f.board.kb + " rev=" + f.board.revision);
    use_board(f.board);
    for (Size s : f.modes) {
      SCOPED_TRACE(s.mode);
      vga_bank = kEarlier;
      uint16_t w = 1, h = 2;
      ErrorCode result = f.setup(s.mode, &w, &h);
      if (s.width == 0) {
        EXPECT_EQ(result, ERR_UNSUPPORTED);
        EXPECT_TRUE(vga_bank == kEarlier);
        EXPECT_EQ(w, 1);
        EXPECT_EQ(h, 2);
      } else {
        EXPECT_EQ(result, ERR_OK);
        EXPECT_TRUE(vga_bank == (SvgaBankState{0xA000, 64, f.bank_switch}));
        EXPECT_EQ(w, s.width);
        EXPECT_EQ(h, s.height);
      }
    }
  }
}

uint8_t read_indexed(uint16_t port, uint8_t index) {
  port_out(port, index);
  return port_in(static_cast<uint16_t>(port + 1));
}

// Opening gives the bank routine its registers; closing puts back what
// opening found.
TEST_F(SvgaSetup, ExtensionHooksOpenAndCloseTheChipsRegisters) {
  use_board({"trident"});
  uint8_t memory_map = read_indexed(0x3CE, 0x06);
  port_out(0x3C4, 0x0B);
  port_out(0x3C5, 0x00);  // the old register set
  svga_trident_extensions(1);
  EXPECT_EQ(read_indexed(0x3CE, 0x06), (memory_map & 0xF3) | 0x04);
  port_trace_start();
  svga_bank_trident(5);
  read_indexed(0x3C4, 0x0E);
  EXPECT_EQ(port_trace_stop().back().value, 0x07);  // the bank register, not the old set's 0Eh
  svga_trident_extensions(0);
  EXPECT_EQ(read_indexed(0x3CE, 0x06), memory_map);

  use_board({"video7"});
  uint8_t misc = port_in(0x3CC);
  svga_video7_extensions(1);
  EXPECT_EQ(read_indexed(0x3C4, 0x06), 1);
  svga_bank_video7(15);
  svga_video7_extensions(0);
  EXPECT_EQ(read_indexed(0x3C4, 0x06), 0);
  EXPECT_EQ(port_in(0x3CC), misc);
  port_out(0x3C4, 0x06);
  port_out(0x3C5, 0xEA);
  EXPECT_EQ(read_indexed(0x3C4, 0xF9), 0);
  EXPECT_EQ(read_indexed(0x3C4, 0xF6), 0);

  use_board({"paradise"});
  svga_paradise_extensions(1);
  EXPECT_EQ(read_indexed(0x3CE, 0x0F), 0x05);
  svga_bank_paradise(3);
  svga_paradise_extensions(0);
  EXPECT_EQ(read_indexed(0x3CE, 0x0F), 0x00);
  port_out(0x3CE, 0x0F);
  port_out(0x3CF, 0x05);
  EXPECT_EQ(read_indexed(0x3CE, 0x09), 0x00);

  use_board({"ati"});
  svga_ati_read_port(1);
  EXPECT_EQ(svga_ati_port, 0x01CE);
}

}  // namespace
