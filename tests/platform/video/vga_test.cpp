/*
 * Tests the emulated VGA at the level of ports and memory: register files, DAC, input status, the
 * window onto video memory and the video ROM, and then the EGA, CGA, mono and absent adapters.
 * Small helpers hide the index and data protocol, and vga().memory is compared with what the CPU
 * sees through the window. The tests change shared machine state as they go, so the order of
 * writes within one matters. The last part plugs in a made-up board family to show how its
 * callbacks extend the base adapter.
 */
#include "platform/video/vga.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/bus/address_space.h"
#include "platform/bus/port_bus.h"
#include "platform/video/video_family.h"
#include "platform/video/video_machine.h"
#include "platform/video/video_rom.h"
#include "tests/platform/video/video_fixture.h"

using namespace platform;

namespace {

uint8_t read_indexed(uint16_t port, uint8_t index) {
  port_out(port, index);
  return port_in(static_cast<uint16_t>(port + 1));
}
void write_indexed(uint16_t port, uint8_t index, uint8_t value) {
  port_out(port, index);
  port_out(static_cast<uint16_t>(port + 1), value);
}
// Reading 3DAh first makes the next write to 3C0h count as an index. Without it, the index could
// be taken as data for the register selected before.
uint8_t read_attribute(uint8_t index) {
  port_in(0x3DA);
  port_out(0x3C0, index);
  return port_in(0x3C1);
}
// Index and data go to the same port, 3C0h, one after the other, so the sequence must start from
// the reset that the 3DAh read gives.
void write_attribute(uint8_t index, uint8_t value) {
  port_in(0x3DA);
  port_out(0x3C0, index);
  port_out(0x3C0, value);
}

using VgaDevice = VideoTest;

// What a SuperVGA probe reads on a plain VGA must look like nothing is there.
TEST_F(VgaDevice, IndexesAPlainVgaLacksReadFFAndDropWrites) {
  // The standard field is the number of registers a plain VGA has in that file; indexes from there
  // up must read FFh.
  struct File {
    uint16_t port;
    int standard;
  };
  for (File f : {File{0x3C4, kVgaSequencerCount}, File{0x3CE, kVgaGraphicsCount}, File{0x3D4, kVgaCrtcCount}}) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int i = 0; i < 256; ++i) {
      auto index = static_cast<uint8_t>(i);
      write_indexed(f.port, index, 0x5A);
      if (i < f.standard) EXPECT_EQ(read_indexed(f.port, index), 0x5A) << std::hex << f.port << " " << i;
      else EXPECT_EQ(read_indexed(f.port, index), 0xFF) << std::hex << f.port << " " << i;
    }
  }
  for (int i = 0; i < 0x20; ++i) {
    write_attribute(static_cast<uint8_t>(i), 0x2A);
    EXPECT_EQ(read_attribute(static_cast<uint8_t>(i)), i < kVgaAttributeCount ? 0x2A : 0xFF) << i;
  }
  for (uint16_t port : std::initializer_list<uint16_t>{0x3CD, 0x3DE, 0x3DF, 0x46E8, 0x104})  // chip-specific ports
    EXPECT_EQ(port_in(port), 0xFF) << std::hex << port;
}

TEST_F(VgaDevice, DacKeepsSixBitsAndAutoIncrements) {
  port_out(0x3C8, 254);
  // Seven bytes fill entries 254 and 255 and then the first component of entry 0.
  for (uint8_t v : std::initializer_list<uint8_t>{0xFF, 0x40, 0x01, 0x3F, 0x80, 0x7E, 0x11}) port_out(0x3C9, v);
  EXPECT_EQ(port_in(0x3C8), 0);  // 254, 255, then wrapped past the last entry
  port_out(0x3C7, 254);
  EXPECT_EQ(port_in(0x3C7), 0x03);
  std::array<uint8_t, 7> back{};
  for (uint8_t& b : back) b = port_in(0x3C9);
  // Values lose their top two bits: FFh becomes 3Fh, 40h becomes 00h and 7Eh becomes 3Eh. The lone
  // seventh byte reads back too, so a component is kept without waiting for its triple to be
  // complete.
  EXPECT_EQ(back, (std::array<uint8_t, 7>{0x3F, 0x00, 0x01, 0x3F, 0x00, 0x3E, 0x11}));
}

TEST_F(VgaDevice, InputStatusTogglesAsItIsPolledAndResetsTheAttributeFlipFlop) {
  int retrace = 0, enable_flips = 0;
  uint8_t last = port_in(0x3DA);
  for (int i = 0; i < 64; ++i) {
    uint8_t s = port_in(0x3DA);
    retrace += (s & 0x08) != 0;
    enable_flips += ((s ^ last) & 0x01) != 0;
    last = s;
  }
  // Retrace must be seen both on and off within 64 polls, so that a program waiting for either
  // state gets out of its loop.
  EXPECT_GT(retrace, 0);
  EXPECT_LT(retrace, 64);
  EXPECT_GT(enable_flips, 8);
  port_out(0x3C0, 0x05);  // index written, data next
  port_in(0x3DA);
  port_out(0x3C0, 0x05);  // an index again, not data for register 5
  // Had the 3DAh read not reset the flip-flop, the second 05h would have been data and this 21h an
  // index.
  port_out(0x3C0, 0x21);
  EXPECT_EQ(read_attribute(0x05), 0x21);
}

TEST_F(VgaDevice, CrtcAnswersAtTheAddressTheMiscOutputSelects) {
  EXPECT_EQ(port_in(0x3CC) & 1, 1);
  write_indexed(0x3B4, 0x0F, 0x66);
  EXPECT_EQ(read_indexed(0x3B4, 0x0F), 0xFF);
  EXPECT_EQ(port_in(0x3BA), 0xFF);
  // Bit 0 of the miscellaneous output selects the CRTC address: 1 for 3D4h, 0 for 3B4h. It is read
  // at 3CCh but written at 3C2h.
  port_out(0x3C2, static_cast<uint8_t>(port_in(0x3CC) & ~1));
  // The value has to be written again, since the first write found nothing at 3B4h.
  write_indexed(0x3B4, 0x0F, 0x66);
  EXPECT_EQ(read_indexed(0x3B4, 0x0F), 0x66);
  EXPECT_EQ(read_indexed(0x3D4, 0x0F), 0xFF);
}

TEST_F(VgaDevice, WindowFollowsTheMemoryMap) {
  std::vector<uint8_t>& memory = vga().memory;
  write_indexed(0x3CE, 6, 0x0E);  // B8000h, 32 KB: text
  address_poke(0xB800, 0x0010, 0x41);
  EXPECT_EQ(memory[0x10], 0x41);
  address_poke(0xA000, 0x0010, 0x99);  // not decoded: plain memory answers
  EXPECT_EQ(memory[0x10], 0x41);
  EXPECT_EQ(address_peek(0xA000, 0x0010), 0x99);
  write_indexed(0x3CE, 6, 0x05);  // A0000h, 64 KB
  // The 41h written through B800h shows up here: both windows start at the same byte of video
  // memory, and the 99h lies hidden beneath.
  EXPECT_EQ(address_peek(0xA000, 0x0010), 0x41);
  EXPECT_EQ(address_peek(0xB800, 0x0010), 0x00);  // B8000h is plain memory now
  // The read bank comes first and the write bank second, so the poke goes to 30004h while the peek
  // reads 10004h.
  vga_set_banks(0x10000, 0x30000);
  address_poke(0xA000, 0x0004, 0x77);
  EXPECT_EQ(memory[0x30004], 0x77);
  memory[0x10004] = 0x55;
  EXPECT_EQ(address_peek(0xA000, 0x0004), 0x55);
}

TEST_F(VgaDevice, BlockCopiesSplitOnlyWhereTheDecodeChanges) {
  write_indexed(0x3CE, 6, 0x05);
  // 64 bytes more than the window holds, so the copy has to cross from video memory into plain
  // memory at B0000h.
  std::vector<uint8_t> in(0x10000 + 64);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 7);
  address_copy_in(0xA000, 0, in.data(), static_cast<uint32_t>(in.size()));
  EXPECT_TRUE(std::equal(in.begin(), in.begin() + 0x10000, vga().memory.begin()));
  EXPECT_EQ(address_peek(0xB000, 0x0000), in[0x10000]);  // past the window: plain memory
  uint32_t contiguous = 0;
  uint8_t* direct = address_direct(0xA000, 0x100, Access::kWrite, contiguous);
  EXPECT_EQ(direct, vga().memory.data() + 0x100);
  // The direct pointer is good up to the end of the 64 KB window: FF00h bytes from offset 100h.
  EXPECT_EQ(contiguous, 0x10000u - 0x100);
}

TEST_F(VgaDevice, VideoRomIsReadOnly) {
  EXPECT_EQ(address_peek16(kVideoRomSegment, 0), 0xAA55);
  address_poke(kVideoRomSegment, 0x31, 0x37);
  EXPECT_EQ(address_peek(kVideoRomSegment, 0x31), 0x00);
}

// The base adapters each decode only their own ports and buffer.
TEST_F(VgaDevice, MachinesDecodeTheirOwnPortsAndBuffers) {
  // The flags say which ports the machine must answer; a buffer of 0 means there is no screen to
  // look at.
  struct Case {
    const char* machine;
    bool sequencer, colour_crtc, mono_crtc, dac;
    uint16_t buffer;
  };
  for (Case c : {Case{"vga", true, true, false, true, 0xB800}, Case{"ega", true, true, false, false, 0xB800},
                 Case{"cga", false, true, false, false, 0xB800}, Case{"mono", false, false, true, false, 0xB000},
                 Case{"none", false, false, false, false, 0}}) {
    use_machine(c.machine);
    SCOPED_TRACE(c.machine);
    write_indexed(0x3C4, 2, 0x05);
    // Comparing the read-back result with the flag covers both cases: a present register returns
    // 05h, an absent one must not.
    EXPECT_EQ(read_indexed(0x3C4, 2) == 0x05, c.sequencer);
    write_indexed(0x3D4, 0x0F, 0x66);
    EXPECT_EQ(read_indexed(0x3D4, 0x0F) == 0x66, c.colour_crtc);
    write_indexed(0x3B4, 0x0F, 0x66);
    EXPECT_EQ(read_indexed(0x3B4, 0x0F) == 0x66, c.mono_crtc);
    port_out(0x3C8, 0);
    port_out(0x3C9, 0x15);
    port_out(0x3C7, 0);
    EXPECT_EQ(port_in(0x3C9) == 0x15, c.dac);
    if (c.buffer != 0) {
      // 0720h is a space, 20h, with the attribute 07h.
      EXPECT_EQ(address_peek16(c.buffer, 0), 0x0720);  // the power-on screen is blank
      // The machines with a sequencer, VGA and EGA, are also the ones with a video ROM.
      EXPECT_EQ(address_peek16(kVideoRomSegment, 0) == 0xAA55, c.sequencer);
    }
  }
}

TEST_F(VgaDevice, VideoMemorySizeComesFromTheSetting) {
  use_machine("vga", "512");
  EXPECT_EQ(vga().memory.size(), 512u * 1024);
  use_machine("cga");
  EXPECT_EQ(vga().memory.size(), 16u * 1024);
  address_poke(0xB800, 0x0002, 0x33);
  // BC00h lies 4000h bytes above B800h, which is exactly the 16 KB size, so the address comes
  // round to the same byte.
  EXPECT_EQ(address_peek(0xBC00, 0x0002), 0x33);  // 16 KB seen twice over B8000h-BFFFFh
}

// A family plugs in through its record only: a bank register in the
// sequencer, an extended mode, a BIOS extension asked before the base BIOS.
namespace test_family {
// Shared by read() and write() and outlives a test, so mode_set() has to put it back to 0.
uint8_t bank = 0;
// Returning false leaves the index to the base VGA, which is why 0Fh reads FFh in the test below.
bool read(VgaRegisterFile file, uint8_t index, uint8_t& value) {
  if (file != VgaRegisterFile::kSequencer || index != 0x0E) return false;
  value = bank;
  return true;
}
bool write(VgaRegisterFile file, uint8_t index, uint8_t value) {
  if (file != VgaRegisterFile::kSequencer || index != 0x0E) return false;
  // Four bits are kept, and the one bank serves for both reading and writing: 5 puts the window at
  // 50000h.
  bank = value & 0x0F;
  vga_set_banks(bank * 0x10000u, bank * 0x10000u);
  return true;
}
// Claims a single function, 6F00h; false passes the call on to the base BIOS.
bool bios(Registers& r) {
  if (r.ax != 0x6F00) return false;
  r.bx = 0x1234;
  return true;
}
// Goes through write() so that the stored bank and the window itself return to 0 together.
void mode_set(const VideoMode&) { write(VgaRegisterFile::kSequencer, 0x0E, 0); }
void install() { video_rom_write(0x40, "FAMILY"); }
constexpr VideoMode kModes[] = {
    {0x5D, ModeKind::kPacked8, 640, 480, 8, 640, 0xA000, 0, adapter_bit(VideoAdapter::kVga)}};
constexpr VideoFamily kFamily = {"test", 512, kModes, install, read, write, bios, mode_set};
}  // namespace test_family

TEST_F(VgaDevice, AFamilyAddsRegistersModesBanksRomAndBios) {
  // Installs the record directly, with 512 KB, since this family is not chosen by a machine name.
  video_machine_install_adapter(VideoAdapter::kVga, &test_family::kFamily, 512);
  EXPECT_EQ(address_peek(kVideoRomSegment, 0x40), 'F');
  EXPECT_EQ(int10(0x6F00).bx, 0x1234);
  EXPECT_EQ(int10(0x0F00).ax & 0xFF, 0x03);  // the base BIOS still answers the rest
  int10(0x005D);
  EXPECT_EQ(int10(0x0F00).ax & 0xFF, 0x5D);
  write_indexed(0x3C4, 0x0E, 0x05);
  EXPECT_EQ(read_indexed(0x3C4, 0x0E), 0x05);
  EXPECT_EQ(read_indexed(0x3C4, 0x0F), 0xFF);
  address_poke(0xA000, 0x0010, 0xAB);
  EXPECT_EQ(vga().memory[5 * 0x10000 + 0x10], 0xAB);
  // Setting the mode again, with bank 5 still selected, must run mode_set() and clear the bank.
  int10(0x005D);
  EXPECT_EQ(read_indexed(0x3C4, 0x0E), 0x00);
}

}  // namespace
