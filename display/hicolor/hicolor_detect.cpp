#include "display/hicolor/hicolor_detect.h"

#include "display/vga/hicolor_state.h"
#include "display/vga/vga_bios.h"
#include "display/svga/vga_detect.h"
#include "display/vga/vga_ports.h"
#include "display/vga/vga_rom_text.h"
#include "platform/bus/address_space.h"
#include "platform/bus/interrupts.h"

namespace {

constexpr uint16_t kRom = 0xC000;
constexpr uint8_t kTridentHicolorBit = 0x08;  // sequencer 0Eh of the old register set

HicolorDetect found(HicolorChip chip) {
  vga_hicolor_chip = chip;
  return HICOLOR_FOUND;
}

}  // namespace

AtiBoard hicolor_detect_ati() {
  if (!vga_rom_matches(kRom, 0x0031, "761295520")) return ATI_NONE;
  uint16_t port = platform::address_peek16(kRom, 0x0010);
  if (platform::address_peek(kRom, 0x0043) <= '2') return ATI_PLAIN_DAC;
  if ((vga_read_indexed(port, 0xB0) & 0x18) != 0x08) return ATI_PLAIN_DAC;
  return (vga_read_indexed(port, 0xA7) & 0x0A) != 0 ? ATI_HICOLOR_DAC : ATI_PLAIN_DAC;
}

bool hicolor_detect_trident() {
  if (!vga_rom_find(kRom, 0x1000, "TRIDENT")) return false;
  vga_write_indexed(VGA_SEQUENCER, 0x0B, 0x00);
  return (vga_read_indexed(VGA_SEQUENCER, 0x0E) & kTridentHicolorBit) != 0;
}

bool hicolor_detect_speedstar() { return vga_rom_find(kRom, 0x0800, "SpeedStar 24X"); }

uint16_t hicolor_everex_query() {
  platform::Registers r = vga_int10(0x7000);
  return platform::reg_low(r.ax) == 0x70 ? r.dx : 0;
}

// A board with 1 MB or more whose DAC shows 32768 colours (class 7).
bool hicolor_detect_everex() {
  if ((hicolor_everex_query() & 0xFFF1) == 0) return false;
  platform::Registers board = vga_int10(0x7000);
  if ((platform::reg_high(board.cx) & 0xC0) < 0x80) return false;
  platform::Registers dac = vga_int10(0x7000, 5, 0x0700, platform::reg_low(board.cx));
  return platform::reg_low(dac.cx) >= 1;
}

HicolorDetect hicolor_detect_chip() {
  if (hicolor_detect_ati() == ATI_HICOLOR_DAC) return found(HICOLOR_ATI);
  if (hicolor_detect_trident()) return found(HICOLOR_TRIDENT);
  if (hicolor_detect_everex()) return found(HICOLOR_EVEREX);
  if (vga_rom_matches(kRom, 0x01D3, "16M") && vga_rom_matches(kRom, 0x01DF, "Genoa")) return found(HICOLOR_SIERRA);
  VgaAdapterInfo info{};
  vga_detect_adapter(&info);
  if (info.chip == SVGA_CHIP_PARADISE)
    return hicolor_detect_speedstar() ? found(HICOLOR_SPEEDSTAR) : HICOLOR_PARADISE_ONLY;
  bool sierra = info.chip == SVGA_CHIP_TSENG4000 && platform::reg_low(vga_int10(0x10F1).bx) == 1;
  if (sierra) return found(HICOLOR_SIERRA);
  return HICOLOR_NOT_FOUND;
}
