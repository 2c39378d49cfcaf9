#include "display/svga/svga_memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/svga/svga_bank.h"
#include "display/svga/vga_detect.h"
#include "display/vga/vga_ports.h"
#include "platform/video/vga.h"
#include "tests/display/adapter_fixture.h"

using namespace platform;

namespace {

using SvgaMemory = AdapterTest;

// What each family's banks reach through its own bank routine: 512 KB on
// the boards whose bank fields have three bits, else all the memory, up to
// the 1 MB measured.
TEST_F(SvgaMemory, TheBanksReachWhatTheBoardHoldsAndItsRegistersAddress) {
  struct Family {
    const char* name;
    uint16_t chip;
    uint16_t reach_kb;
  };
  const Family families[] = {
      {"tseng3000", SVGA_CHIP_TSENG3000, 512},
      {"ati", SVGA_CHIP_ATI, 1024},
      {"paradise", SVGA_CHIP_PARADISE, 1024},
      {"video7", SVGA_CHIP_VIDEO7, 1024},
      {"trident", SVGA_CHIP_TRIDENT, 1024},
      {"tseng4000", SVGA_CHIP_TSENG4000, 1024},
      {"chip7", SVGA_CHIP_7, 512},
      {"chip8", SVGA_CHIP_8, 1024},
      {"chipstech", SVGA_CHIP_CHIPS_TECH, 1024},
      {"chip10", SVGA_CHIP_10, 1024},
      {"everex", SVGA_CHIP_EVEREX, 1024},
      {"genoa", SVGA_CHIP_GENOA, 512},
      {"chip13", SVGA_CHIP_13, 1024},
      {"oak", SVGA_CHIP_OAK, 1024},
      {"chip17", SVGA_CHIP_17, 1024},
  };
  for (const Family& f : families) {
    for (uint16_t kb : std::initializer_list<uint16_t>{256, 512, 1024, 2048}) {
      SCOPED_TRACE(std::string(f.name) + " " + std::to_string(kb));
      use_board({f.name, std::to_string(kb).c_str()});
      EXPECT_EQ(svga_memory_kb(f.chip), std::min(kb, f.reach_kb));
    }
  }
  for (uint16_t chip : {SVGA_CHIP_NONE, SVGA_CHIP_XGA, SVGA_CHIP_VESA}) EXPECT_EQ(svga_memory_kb(chip), 0);
}

// Measuring from a text mode or over a picture leaves video memory, the
// memory map and the installed bank routine as they were.
TEST_F(SvgaMemory, MeasuringChangesNothingItCanSee) {
  // Boards whose bank routines open extensions, use the misc output, or call the BIOS.
  for (const char* board : {"trident", "video7", "chip7", "paradise", "everex"}) {
    SCOPED_TRACE(board);
    use_board({board, "1024"});
    const VgaAdapterInfo info = detect();
    std::vector<uint8_t>& memory = vga().memory;
    for (size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<uint8_t>(i * 7 + i / 65536);
    const std::vector<uint8_t> before = memory;
    const uint8_t memory_map = vga_read_indexed(VGA_GRAPHICS, 0x06);
    vga_bank.bank_switch = svga_bank_oak;
    EXPECT_GE(svga_memory_kb(info.chip), 512);
    EXPECT_TRUE(memory == before);
    EXPECT_EQ(vga_read_indexed(VGA_GRAPHICS, 0x06), memory_map);
    EXPECT_EQ(vga_bank.bank_switch, &svga_bank_oak);
  }
}

}  // namespace
