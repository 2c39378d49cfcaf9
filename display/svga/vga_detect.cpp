/*
 * Finds out which display adapter answers and keeps the result for later callers. The probe asks
 * the video BIOS for the display type, tries the chip tests if that is a VGA or MCGA, then checks
 * for an EGA and, unless a VGA stands alone, for the two CRT controllers. Callers get a copy of
 * the kept answer until a reset drops it.
 */
#include "display/svga/vga_detect.h"

#include <array>
#include <optional>

#include "display/svga/svga_chip_tests.h"
#include "display/vga/vga_probe.h"
#include "display/svga/xga_detect.h"
#include "platform/bus/interrupts.h"

namespace {

// By display combination code: VGA or MCGA with an analog display.
constexpr std::array<uint8_t, 13> kVgaDisplay = {0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1};
// By EGA switch setting >> 1: the settings of an EGA configuration.
constexpr std::array<uint8_t, 6> kEgaSwitch = {0, 1, 0, 0, 1, 0};

using ChipTest = uint16_t (*)();
// Order matters: the first test to return a chip ends the search, and the tests after it are not
// run.
constexpr std::array<ChipTest, 15> kChipTests = {
    vga_detect_ati,     vga_detect_paradise,   vga_detect_trident, vga_detect_tseng,  vga_detect_video7,
    vga_detect_chip7_8, vga_detect_chips_tech, vga_detect_chip10,  vga_detect_everex, vga_detect_genoa,
    vga_detect_chip13,  vga_detect_oak,        vga_detect_xga,     vga_detect_vesa,   vga_detect_chip17,
};

std::optional<VgaAdapterInfo> kept;

bool vga_display() {
  platform::Registers r;
  r.ax = 0x1A00;
  platform::interrupt_call(0x10, r);
  uint8_t code = platform::reg_low(r.bx);
  // AL comes back as 1Ah when the BIOS knows the call. Display codes 7, 8, 0Bh and 0Ch then pass.
  return platform::reg_low(r.ax) == 0x1A && code < kVgaDisplay.size() && kVgaDisplay[code] == 1;
}

// A switch setting whose index falls past the table is no EGA configuration.
bool ega_configuration() {
  platform::Registers r;
  r.ax = 0x1200;
  r.bx = 0x0010;
  platform::interrupt_call(0x10, r);
  if (platform::reg_low(r.bx) == 0x10) return false;  // no EGA BIOS answered
  // CL = 9 gives index 4, an EGA setting; CL = 0Ch gives 6, past the table.
  uint8_t index = platform::reg_low(r.cx) >> 1;
  return index < kEgaSwitch.size() && kEgaSwitch[index] == 1;
}

uint16_t first_chip() {
  for (ChipTest test : kChipTests)
    if (uint16_t chip = test(); chip != SVGA_CHIP_NONE) return chip;
  return SVGA_CHIP_NONE;
}

VgaAdapterInfo probe() {
  // Zeroed, so fields of skipped probes read 0 and chip stays SVGA_CHIP_NONE without a VGA.
  VgaAdapterInfo info{};
  info.vga_present = vga_display();
  if (info.vga_present) info.chip = first_chip();
  info.ega = ega_configuration();
  if (info.vga_present && !info.ega) {
    info.vga_only = 1;
    return info;
  }
  info.mono_crtc = vga_crtc_present(0x3B4);
  info.colour_crtc = vga_crtc_present(0x3D4);
  return info;
}

}  // namespace

void vga_detect_adapter(VgaAdapterInfo* info) {
  if (!kept) kept = probe();
  *info = *kept;
}

void vga_detect_reset() { kept.reset(); }
