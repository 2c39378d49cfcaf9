#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/bus/address_space.h"
#include "platform/video/bios_data_area.h"
#include "platform/bus/port_bus.h"
#include "platform/dos/program_exit.h"
#include "platform/video/vga.h"
#include "platform/video/video_bios.h"
#include "platform/video/video_family.h"
#include "platform/video/video_rom.h"
#include "tests/platform/video/video_fixture.h"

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

void write_indexed(uint16_t port, uint8_t index, uint8_t value) {
  port_out(port, index);
  port_out(static_cast<uint16_t>(port + 1), value);
}

// Sets a family's mode by the BIOS call the family uses.
void set_family_mode(const std::string& family, uint8_t mode) {
  if (family == "video7") platform::interrupt_call_with(0x10, 0x6F05, mode);
  else if (family == "everex") platform::interrupt_call_with(0x10, 0x00F0, mode);
  else platform::interrupt_call_with(0x10, mode);
}

// Every mode of every family that its memory holds is set by the BIOS call
// its family uses, with the window at A000h over all of video memory.
TEST_F(SvgaFamilies, EachFamilySetsItsModesThroughItsOwnBiosCall) {
  for (const VideoFamily* f : video_families()) {
    SCOPED_TRACE(f->name);
    use_machine(f->name);
    EXPECT_EQ(vga().memory.size(), f->default_memory_kb * 1024);
    for (const VideoMode& m : f->modes) {
      SCOPED_TRACE(m.number);
      int10(0x0003);
      set_family_mode(f->name, m.number);
      if (!video_mode_fits(m)) {
        EXPECT_EQ(bda_byte(kBdaVideoMode), 0x03);
        continue;
      }
      EXPECT_EQ(bda_byte(kBdaVideoMode), m.number);
      ASSERT_NE(vga().mode, nullptr);
      EXPECT_EQ(vga().mode->kind, ModeKind::kPacked8);
      EXPECT_EQ(vga().mode->bytes_per_line, m.width);
      vga().memory[0x2345] = 0x5A;  // bank 0 after every mode set
      EXPECT_EQ(address_peek(0xA000, 0x2345), 0x5A);
    }
  }
}

// A mode is set only where the board shows all of its picture: within its
// memory, and within the reach of its bank registers (three bits on the
// Tseng 3000, chip 7 and the Genoa: 512 KB). A refused mode changes
// nothing: the text mode stays, its screen and its memory with it.
TEST_F(SvgaFamilies, TheBiosSetsNoModeBeyondItsMemoryOrItsBanks) {
  struct Case {
    const char* machine;
    const char* kb;
    const char* variant;
    uint8_t mode;
    bool set;
  };
  const Case cases[] = {
      {"tseng3000", "512", "", 0x38, false},
      {"tseng3000", "512", "", 0x31, false},
      {"tseng3000", "512", "", 0x30, true},
      {"tseng3000", "1024", "", 0x38, false},
      {"tseng3000", "256", "", 0x2E, false},
      {"tseng3000", "256", "", 0x2D, true},
      {"chip7", "1024", "", 0x63, false},
      {"chip7", "1024", "", 0x62, true},
      {"genoa", "1024", "", 0x5E, true},
      {"chip8", "1024", "", 0x63, true},
      {"ati", "512", "", 0x64, false},
      {"ati", "512", "", 0x63, true},
      {"ati", "256", "", 0x62, false},
      {"ati", "256", "", 0x61, true},
      {"video7", "512", "", 0x69, true},
      {"video7", "256", "", 0x67, false},
      {"everex", "512", "", 0x32, false},
      {"everex", "512", "", 0x31, true},
      {"chip10", "256", "", 0x2E, false},
      {"oak", "256", "", 0x53, false},
      {"ati", "512", "hicolor", 0x72, false},
      {"ati", "1024", "hicolor", 0x73, true},
      {"paradise", "512", "speedstar", 0x72, false},
      {"paradise", "1024", "speedstar", 0x72, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.machine) + " " + c.kb + " " + c.variant + " mode " + std::to_string(c.mode));
    setenv("IMGPC_VIDEO_VARIANT", c.variant, 1);
    use_machine(c.machine, c.kb);
    vga().memory[0] = 'K';
    set_family_mode(c.machine, c.mode);
    EXPECT_EQ(bda_byte(kBdaVideoMode), c.set ? c.mode : 0x03);
    ASSERT_NE(vga().mode, nullptr);
    EXPECT_EQ(vga().mode->number, c.set ? c.mode : 0x03);
    EXPECT_EQ(vga().memory[0], c.set ? 0 : 'K');
  }
}

// The families with a read bank and a write bank decode them apart.
TEST_F(SvgaFamilies, ReadAndWriteBanksAreDecodedApart) {
  struct Case {
    const char* machine;
    void (*select)();  // read bank 6, write bank 2
  };
  const Case cases[] = {
      {"tseng3000", [] { port_out(0x3CD, 0x72); }},
      {"tseng4000", [] { port_out(0x3CD, 0x62); }},
      {"chip8", [] { write_indexed(0x3CE, 0x0D, 0x62); }},
      {"genoa", [] { write_indexed(0x3C4, 0x06, 0x72); }},
      {"oak", [] { write_indexed(0x3DE, 0x11, 0x62); }},
      {"video7",
       [] {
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
    EXPECT_EQ(memory[0x20010], 0x77);
    EXPECT_EQ(memory[0x60010], 0x00);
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
  EXPECT_EQ(port_in(0x3CF), 0x00);
  use_machine("video7");
  write_indexed(0x3C4, 0x06, 0xAE);
  write_indexed(0x3C4, 0xF9, 0x01);
  port_out(0x3C4, 0xF9);
  EXPECT_EQ(port_in(0x3C5), 0xFF);
  port_out(0x3C4, 0x06);
  EXPECT_EQ(port_in(0x3C5), 0x00);
}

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
  use_machine("trident");
  port_out(0x3C4, 0x0B);
  EXPECT_EQ(port_in(0x3C5), 2);
  setenv("IMGPC_VIDEO_REVISION", "16", 1);
  dos_set_exit_hook([](int code) { throw Exited{code}; });
  try {
    use_machine("trident");
    FAIL() << "a revision the board cannot have was taken";
  } catch (const Exited& e) { EXPECT_EQ(e.code, 120); }
}

// A board with bank registers has its memory in whole 64 KB banks.
TEST_F(SvgaFamilies, ABoardsMemoryIsWholeBanks) {
  dos_set_exit_hook([](int code) { throw Exited{code}; });
  try {
    use_machine("ati", "300");
    FAIL() << "a memory the banks cannot measure was taken";
  } catch (const Exited& e) { EXPECT_EQ(e.code, 120); }
  use_machine("vga", "300");  // no banks
  EXPECT_EQ(vga().memory.size(), 300u * 1024);
}

}  // namespace
