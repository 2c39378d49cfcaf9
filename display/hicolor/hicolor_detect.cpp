/*
 * Tries the hi-colour families in a fixed order, through ROM texts, indexed registers and int 10h
 * answers, and stops at the first match. A match goes through found, which stores the family in
 * vga_hicolor_chip; on the other returns that variable keeps its earlier value. The general chip
 * detection is consulted only after the ATI, Trident, Everex and Genoa checks have failed.
 */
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

int16_t found(HicolorChip chip) {
  vga_hicolor_chip = chip;
  return 1;
}

}  // namespace

int16_t hicolor_detect_ati() {
  if (!vga_rom_matches(kRom, 0x0031, "761295520")) return 0;
  uint16_t port = platform::address_peek16(kRom, 0x0010);
  if (platform::address_peek(kRom, 0x0043) <= '2') return 1;
  // Bit 3 of B0h must be set with bit 4 clear; after that either bit 1 or bit 3 of A7h is enough
  // for 2.
  if ((vga_read_indexed(port, 0xB0) & 0x18) != 0x08) return 1;
  return (vga_read_indexed(port, 0xA7) & 0x0A) != 0 ? 2 : 1;
}

int16_t hicolor_detect_trident() {
  if (!vga_rom_find(kRom, 0x1000, "TRIDENT")) return -1;
  // This write has to precede the read, because 0Eh shows the tested bit only in the old register
  // set.
  vga_write_indexed(VGA_SEQUENCER, 0x0B, 0x00);
  return (vga_read_indexed(VGA_SEQUENCER, 0x0E) & kTridentHicolorBit) != 0 ? 1 : -1;
}

int16_t hicolor_detect_speedstar() { return vga_rom_find(kRom, 0x0800, "SpeedStar 24X") ? 1 : -1; }

uint16_t hicolor_everex_query() {
  platform::Registers r = vga_int10(0x7000);
  return platform::reg_low(r.ax) == 0x70 ? r.dx : 0;
}

// A board with 1 MB or more whose DAC shows 32768 colours (class 7).
int16_t hicolor_detect_everex() {
  // Bits 1 to 3 are ignored, so an answer of 000Eh counts as no board.
  if ((hicolor_everex_query() & 0xFFF1) == 0) return 0;
  platform::Registers board = vga_int10(0x7000);
  if ((platform::reg_high(board.cx) & 0xC0) < 0x80) return 0;
  platform::Registers dac = vga_int10(0x7000, 5, 0x0700, platform::reg_low(board.cx));
  return platform::reg_low(dac.cx) >= 1 ? 1 : 0;
}

int16_t hicolor_detect_chip() {
  if (hicolor_detect_ati() == 2) return found(HICOLOR_ATI);
  if (hicolor_detect_trident() == 1) return found(HICOLOR_TRIDENT);
  if (hicolor_detect_everex() == 1) return found(HICOLOR_EVEREX);
  if (vga_rom_matches(kRom, 0x01D3, "16M") && vga_rom_matches(kRom, 0x01DF, "Genoa")) return found(HICOLOR_SIERRA);
  VgaAdapterInfo info{};
  vga_detect_adapter(&info);
  // A Paradise board ends the search here on both outcomes, so the Tseng DAC query below does not
  // run on it.
  if (info.chip == SVGA_CHIP_PARADISE) return hicolor_detect_speedstar() == 1 ? found(HICOLOR_SPEEDSTAR) : -1;
  bool sierra = info.chip == SVGA_CHIP_TSENG4000 && platform::reg_low(vga_int10(0x10F1).bx) == 1;
  if (sierra) return found(HICOLOR_SIERRA);
  return 0;
}
