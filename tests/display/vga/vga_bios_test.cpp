/*
 * Tests palette transfer and mode setting through the video BIOS on several adapters. The mode is
 * set before a palette is read, because it decides how much comes back: 256 entries in mode 13h,
 * 16 in modes 10h and 12h.
 */
#include "display/vga/vga_bios.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "core/errors.h"
#include "platform/video/bios_data_area.h"
#include "platform/video/vga.h"
#include "tests/platform/video/video_fixture.h"

namespace {

using VgaBios = VideoTest;

std::array<uint8_t, 768> random_palette(unsigned seed) {
  std::mt19937 rng(seed);
  std::array<uint8_t, 768> p{};
  for (uint8_t& b : p) b = static_cast<uint8_t>(rng());
  return p;
}

TEST_F(VgaBios, PaletteRoundTripKeepsTheTopSixBits) {
  ASSERT_EQ(vga_set_bios_mode(0x13), ERR_OK);
  auto in = random_palette(1);
  vga_load_palette(in.data());
  std::array<uint8_t, 768> out{};
  EXPECT_EQ(vga_read_palette(out.data()), 768);
  for (int i = 0; i < 768; ++i) EXPECT_EQ(out[i], in[i] & 0xFC) << i;
}

TEST_F(VgaBios, SixteenColourModesReadTheEntriesThePaletteRegistersName) {
  for (uint16_t mode : std::initializer_list<uint16_t>{0x10, 0x12}) {
    ASSERT_EQ(vga_set_bios_mode(mode), ERR_OK);
    auto in = random_palette(mode);
    vga_load_palette(in.data());
    std::array<uint8_t, 768> out;
    out.fill(0xEE);
    EXPECT_EQ(vga_read_palette(out.data()), 48);
    for (int i = 0; i < 16; ++i) {
      // Colour i is shown through the palette entry its attribute register names, so the expected
      // bytes start at 3 * entry, not 3 * i.
      uint8_t entry = platform::vga().attribute[i];
      for (int c = 0; c < 3; ++c) EXPECT_EQ(out[3 * i + c], in[3 * entry + c] & 0xFC) << i;
    }
    // Sixteen entries of 3 bytes end at byte 47, so the filler after them must survive.
    EXPECT_EQ(out[48], 0xEE);
  }
}

TEST_F(VgaBios, NoDisplayCombinationNoPalette) {
  use_machine("ega");
  std::array<uint8_t, 768> out;
  out.fill(0xEE);
  EXPECT_EQ(vga_read_palette(out.data()), 0);
  EXPECT_EQ(out[0], 0xEE);
}

TEST_F(VgaBios, SetModeChecksTheModeTookAndSetsTheEquipmentBits) {
  struct Case {
    const char* machine;
    uint16_t mode;
    ErrorCode result;
    uint8_t equipment;
  };
  // The equipment bits follow the mode asked for, even when setting it fails: mode 7 leaves 3 on
  // the cga, mode 3 leaves 2 on mono.
  for (Case c : {Case{"vga", 0x03, ERR_OK, 2}, Case{"vga", 0x13, ERR_OK, 2}, Case{"vga", 0x07, ERR_OK, 3},
                 Case{"vga", 0x5D, ERR_CREATE, 2}, Case{"ega", 0x13, ERR_CREATE, 2}, Case{"ega", 0x10, ERR_OK, 2},
                 Case{"cga", 0x07, ERR_CREATE, 3}, Case{"mono", 0x07, ERR_OK, 3}, Case{"mono", 0x03, ERR_CREATE, 2},
                 Case{"none", 0x03, ERR_CREATE, 2}}) {
    use_machine(c.machine);
    SCOPED_TRACE(std::string(c.machine) + " mode " + std::to_string(c.mode));
    // Page 1 is made active first, so that finding page 0 afterwards shows the mode set reset it.
    int10(0x0501);
    EXPECT_EQ(vga_set_bios_mode(c.mode), c.result);
    EXPECT_EQ(platform::bda_equipment_video(), c.equipment);
    if (c.result == ERR_OK) { EXPECT_EQ(platform::bda_byte(platform::kBdaActivePage), 0); }
  }
}

}  // namespace
