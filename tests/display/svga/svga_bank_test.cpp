#include "display/svga/svga_bank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "display/svga/svga_setup.h"
#include "display/svga/xga_detect.h"
#include "platform/bus/address_space.h"
#include "platform/bus/port_bus.h"
#include "platform/video/vga.h"
#include "tests/display/adapter_fixture.h"

using namespace platform;

namespace {

using SetupFn = int16_t (*)(uint16_t, uint16_t*, uint16_t*);

int16_t setup_tseng(uint16_t mode, uint16_t* w, uint16_t* h) { return svga_setup_tseng(mode, w, h, 0); }
void xga_bank(uint16_t bank) { vga_xga_select_bank(static_cast<uint8_t>(bank)); }

constexpr PortAccess W8(uint16_t port, uint8_t v) { return {port, v, 8, true}; }
constexpr PortAccess W16(uint16_t port, uint16_t v) { return {port, v, 16, true}; }
constexpr PortAccess R8(uint16_t port, uint8_t v) { return {port, v, 8, false}; }

struct Family {
  const char* board;
  SetupFn setup;  // null: the bank routine is the detection's own
  uint8_t mode;
  BankSwitchFn bank_switch;
  uint32_t banks;
  std::vector<PortAccess> bank3;  // what switching to bank 3 writes and reads
};

// After the mode set: the miscellaneous output 63h with bit 5 cleared (bank
// 0), every bank register 0.
const std::vector<Family>& families() {
  static const std::vector<Family> f = {
      {"trident", svga_setup_trident, 0x5D, svga_bank_trident, 16, {W16(0x3C4, 0x010E)}},
      {"chip17", svga_setup_trident, 0x5D, svga_bank_trident, 16, {W16(0x3C4, 0x010E)}},
      {"ati", svga_setup_ati, 0x62, svga_bank_ati, 16, {W8(0x1CE, 0xB2), R8(0x1CF, 0x00), W16(0x1CE, 0x06B2)}},
      {"video7",
       svga_setup_video7,
       0x67,
       svga_bank_video7,
       16,
       {R8(0x3CC, 0x43), W8(0x3C2, 0x63), W16(0x3C4, 0x01F9), W8(0x3C4, 0xF6), R8(0x3C5, 0x00), W16(0x3C4, 0x00F6)}},
      {"paradise", svga_setup_paradise, 0x5F, svga_bank_paradise, 16, {W16(0x3CE, 0x3009)}},
      {"tseng3000", setup_tseng, 0x2E, svga_bank_tseng3000, 8, {W8(0x3CD, 0x5B)}},
      {"tseng4000", setup_tseng, 0x2E, svga_bank_tseng4000, 16, {W8(0x3CD, 0x33)}},
      {"chip7",
       svga_setup_chip7,
       0x61,
       svga_bank_chip7,
       8,
       {W8(0x3CE, 0x00), R8(0x3CC, 0x43), W8(0x3C2, 0x63), W8(0x3CF, 0x00), R8(0x3D0, 0x00), W16(0x3CF, 0x0100)}},
      {"chip8", svga_setup_chip8, 0x61, svga_bank_chip8, 16, {W8(0x3CE, 0x00), W16(0x3CE, 0x330D)}},
      {"chipstech",
       svga_setup_chips_tech,
       0x79,
       svga_bank_chips_tech,
       16,
       {W16(0x46E8, 0x001E), W16(0x103, 0x0080), W8(0x46E8, 0x0E), W16(0x3D6, 0x0C10)}},
      {"chip10", svga_setup_chip10, 0x2E, svga_bank_chip10, 8, {W16(0x3CE, 0x0050), W16(0x3CE, 0x3045)}},
      {"everex", svga_setup_everex, 0x30, svga_bank_everex, 16, {W16(0x3C4, 0x0308)}},
      {"genoa", svga_setup_genoa, 0x5C, svga_bank_genoa, 8, {W16(0x3C4, 0x5B06)}},
      {"chip13", svga_setup_chip13, 0x5F, svga_bank_chip13, 16, {W16(0x3C4, 0x0C18), W16(0x3C4, 0x0019)}},
      {"oak", svga_setup_oak, 0x53, svga_bank_oak, 16, {W16(0x3DE, 0x3311)}},
      {"xga", nullptr, 0x13, xga_bank, 16, {W8(0x2168, 0x03)}},
  };
  return f;
}

class SvgaBanks : public AdapterTest {
 protected:
  // The family's board in its mode, its set-up done: the bank routine to use.
  static BankSwitchFn bring_up(const Family& f) {
    use_board({f.board});
    detect();
    Registers r;
    r.ax = f.mode;
    interrupt_call(0x10, r);
    if (f.setup == nullptr) return f.bank_switch;
    uint16_t w = 0, h = 0;
    EXPECT_GT(f.setup(f.mode, &w, &h), 0);
    EXPECT_EQ(vga_bank.bank_switch, f.bank_switch);
    return vga_bank.bank_switch;
  }
};

TEST_F(SvgaBanks, EveryBankOfEveryFamilyShowsItsOwn64KB) {
  for (const Family& f : families()) {
    SCOPED_TRACE(f.board);
    BankSwitchFn bank_switch = bring_up(f);
    std::vector<uint8_t>& memory = vga().memory;
    ASSERT_EQ(memory.size(), f.banks << 16);
    for (uint32_t b = 0; b < f.banks; ++b) {
      SCOPED_TRACE(b);
      std::fill(memory.begin(), memory.end(), 0);
      bank_switch(static_cast<uint16_t>(b));
      auto at = static_cast<uint16_t>(0xFFF0 - b * 0x0F11);
      address_poke(0xA000, at, 0xA5);
      EXPECT_EQ(memory[(b << 16) + at], 0xA5);
      EXPECT_EQ(std::count_if(memory.begin(), memory.end(), [](uint8_t v) { return v != 0; }), 1);
      memory[(b << 16) + 0x0100] = 0x3C;
      EXPECT_EQ(address_peek(0xA000, 0x0100), 0x3C);
      EXPECT_EQ(address_peek(0xA000, at), 0xA5);
    }
  }
}

TEST_F(SvgaBanks, EachFamilysSwitchWritesItsOwnRegisters) {
  for (const Family& f : families()) {
    SCOPED_TRACE(f.board);
    BankSwitchFn bank_switch = bring_up(f);
    port_trace_start();
    bank_switch(3);
    EXPECT_EQ(port_trace_stop(), f.bank3);
  }
  // The Trident bank register's bit 1 is inverted.
  use_board({"trident"});
  for (auto [bank, value] : {std::pair{0, 0x02}, std::pair{2, 0x00}, std::pair{15, 0x0D}}) {
    port_trace_start();
    svga_bank_trident(static_cast<uint16_t>(bank));
    EXPECT_EQ(port_trace_stop(), std::vector<PortAccess>{W16(0x3C4, static_cast<uint16_t>(value << 8 | 0x0E))});
  }
}

// Bank bits a register has no room for are dropped, never carried into
// the register's other fields.
TEST_F(SvgaBanks, RegisterFieldsOutsideTheBankAreKept) {
  use_board({"ati"});
  svga_ati_read_port(1);
  port_out(0x1CE, 0xB2);
  port_out(0x1CF, 0xE1);
  svga_bank_ati(5);
  port_out(0x1CE, 0xB2);
  EXPECT_EQ(port_in(0x1CF), 0xEB);
  use_board({"chip7"});
  port_out(0x3D0, 0xF0);
  svga_bank_chip7(7);
  EXPECT_EQ(port_in(0x3D0), 0xF3);
  EXPECT_EQ(port_in(0x3CC) & 0x20, 0x20);
}

}  // namespace
