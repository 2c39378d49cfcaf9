/*
 * Switches the emulated machine from one SuperVGA family to the next and checks modes, bank
 * registers, register locks and the revision and variant settings. Tests pick a board with
 * use_machine(), program it by BIOS calls or index and data ports, and compare the window at A000h
 * with vga().memory. Environment settings are put in place before use_machine(), which builds the
 * board from them, and TearDown clears them again.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/address_space.h"
#include "platform/bios_data_area.h"
#include "platform/port_bus.h"
#include "platform/program_exit.h"
#include "platform/vga.h"
#include "platform/video_family.h"
#include "platform/video_rom.h"
#include "tests/platform/video_fixture.h"

using namespace platform;

namespace {

class SvgaFamilies : public VideoTest {
 protected:
  void TearDown() override {
    unsetenv("IMGPC_VIDEO_REVISION");
    unsetenv("IMGPC_VIDEO_VARIANT");
    dos_set_exit_hook(nullptr);
    VideoTest::TearDown();
  }
};

// Selects a register through the index port, then writes its value to the data port one above.
void write_indexed(uint16_t port, uint8_t index, uint8_t value) {
  port_out(port, index);
  port_out(static_cast<uint16_t>(port + 1), value);
}

// Every mode of every family is set by the BIOS call its family uses, with
// the window at A000h over all of video memory.
TEST_F(SvgaFamilies, EachFamilySetsItsModesThroughItsOwnBiosCall) {
  for (const VideoFamily* f : video_families()) {
    SCOPED_TRACE(f->name);
    use_machine(f->name);
    EXPECT_EQ(vga().memory.size(), f->default_memory_kb * 1024);
    for (const VideoMode& m : f->modes) {
      SCOPED_TRACE(m.number);
      // Going back to mode 03h first means that a call which sets nothing leaves 03h in the BIOS
      // data area and fails the check.
      int10(0x0003);
      std::string name = f->name;
      if (name == "video7")
        int10(0x6F05, m.number);
      else if (name == "everex")
        int10(0x00F0, m.number);
      else
        int10(m.number);
      EXPECT_EQ(bda_byte(kBdaVideoMode), m.number);
      ASSERT_NE(vga().mode, nullptr);
      EXPECT_EQ(vga().mode->kind, ModeKind::kPacked8);
      EXPECT_EQ(vga().mode->bytes_per_line, m.width);
      vga().memory[0x2345] = 0x5A;  // bank 0 after every mode set
      EXPECT_EQ(address_peek(0xA000, 0x2345), 0x5A);
    }
  }
}

// The families with a read bank and a write bank decode them apart.
TEST_F(SvgaFamilies, ReadAndWriteBanksAreDecodedApart) {
  struct Case {
    const char* machine;
    void (*select)();  // read bank 6, write bank 2
  };
  // Two layouts occur: 62h holds a bank in each four bits, 6 then 2, while 72h holds them in three
  // bits each, 110b in bits 3-5 and 010b in bits 0-2.
  const Case cases[] = {
      {"tseng3000", [] { port_out(0x3CD, 0x72); }},
      {"tseng4000", [] { port_out(0x3CD, 0x62); }},
      {"chip8", [] { write_indexed(0x3CE, 0x0D, 0x62); }},
      {"genoa", [] { write_indexed(0x3C4, 0x06, 0x72); }},
      {"oak", [] { write_indexed(0x3DE, 0x11, 0x62); }},
      {"video7",
       [] {
         // EAh opens the extension registers; without it the writes to F9h and F6h would be
         // dropped.
         write_indexed(0x3C4, 0x06, 0xEA);
         port_out(0x3C2, static_cast<uint8_t>(port_in(0x3CC) | 0x20));
         write_indexed(0x3C4, 0xF9, 0x00);
         write_indexed(0x3C4, 0xF6, 0x04);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine);
    use_machine(c.machine);
    int10(0x0013);
    c.select();
    std::vector<uint8_t>& memory = vga().memory;
    address_poke(0xA000, 0x0010, 0x77);
    // Write bank 2 starts at 2 * 10000h, so offset 10h lands at 20010h, and the same offset in
    // read bank 6 stays zero.
    EXPECT_EQ(memory[0x20010], 0x77);
    EXPECT_EQ(memory[0x60010], 0x00);
    // Filling both banks directly, with different values, shows which one the window reads from.
    memory[0x60020] = 0x66;
    memory[0x20020] = 0x22;
    EXPECT_EQ(address_peek(0xA000, 0x0020), 0x66);
  }
}

// Locked extension registers read FFh and keep nothing written to them.
TEST_F(SvgaFamilies, LockedExtensionsIgnoreWrites) {
  use_machine("paradise");
  write_indexed(0x3CE, 0x0F, 0x00);
  write_indexed(0x3CE, 0x09, 0x10);
  port_out(0x3CE, 0x09);
  EXPECT_EQ(port_in(0x3CF), 0xFF);
  write_indexed(0x3CE, 0x0F, 0x05);
  port_out(0x3CE, 0x09);
  // The 10h sent while locked was not kept, so the unlocked register still reads 00h.
  EXPECT_EQ(port_in(0x3CF), 0x00);
  use_machine("video7");
  write_indexed(0x3C4, 0x06, 0xAE);
  write_indexed(0x3C4, 0xF9, 0x01);
  port_out(0x3C4, 0xF9);
  EXPECT_EQ(port_in(0x3C5), 0xFF);
  port_out(0x3C4, 0x06);
  EXPECT_EQ(port_in(0x3C5), 0x00);
}

// Thrown by the exit hook, so that a refused setting unwinds into the test with its exit code
// instead of ending the process.
struct Exited {
  int code;
};

TEST_F(SvgaFamilies, RevisionAndVariantSettingsReachTheBoard) {
  setenv("IMGPC_VIDEO_REVISION", "2", 1);
  use_machine("ati");
  EXPECT_EQ(address_peek(kVideoRomSegment, 0x43), '2');
  EXPECT_EQ(int10(0x7000).ax, 0x7000);  // not answered
  setenv("IMGPC_VIDEO_VARIANT", "other,everex-bios", 1);
  use_machine("ati");
  Registers r = int10(0x7000);
  EXPECT_EQ(reg_low(r.ax), 0x70);
  // The revision is still 2 here: this board gives it as a number in a register, the ATI as a
  // digit in its ROM.
  use_machine("trident");
  port_out(0x3C4, 0x0B);
  EXPECT_EQ(port_in(0x3C5), 2);
  setenv("IMGPC_VIDEO_REVISION", "16", 1);
  dos_set_exit_hook([](int code) { throw Exited{code}; });
  try {
    use_machine("trident");
    FAIL() << "a revision the board cannot have was taken";
  } catch (const Exited& e) {
    EXPECT_EQ(e.code, 120);
  }
}

}  // namespace
