/*
 * Tells SuperVGA families apart by ROM texts, BIOS answers and registers that do or do not hold
 * what is written to them. The ATI, Paradise, Trident, Tseng and Genoa tests look at the ROM
 * before they touch chip registers. The Trident and Tseng tests also answer 0 for a recognised
 * chip whose memory falls short. Some tests put back what they changed and others leave it, so
 * their order matters.
 */
#include "display/svga/svga_chip_tests.h"

#include <array>
#include <initializer_list>

#include "display/vga/vga_bios.h"
#include "display/svga/vga_detect.h"
#include "display/vga/vga_ports.h"
#include "display/vga/vga_probe.h"
#include "display/vga/vga_rom_text.h"
#include "platform/bus/address_space.h"
#include "platform/bus/far_buffer.h"
#include "platform/bus/interrupts.h"

namespace {

constexpr uint16_t kRom = 0xC000;

// By CRTC 37h AND 0Bh.
constexpr std::array<uint8_t, 12> kTseng4000Memory = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 4};

uint8_t crtc(uint8_t index) { return vga_read_indexed(vga_crtc_index_port(), index); }

// Memory that answers through the segment select: a word written in bank 4
// of mode 13h reads back.
bool tseng3000_memory_answers() {
  // Kept in 8 bits, so the last call passes AH 0 and sets this mode again.
  uint8_t saved_mode = platform::reg_low(vga_int10(0x0F00).ax);
  vga_int10(0x0013);
  uint8_t saved_select = vga_port_read(0x3CD);
  // The value svga_bank_tseng3000 writes for bank 4: (4 | 8) << 3 | 4 is 64h.
  vga_port_write(0x3CD, 0x64);
  platform::address_poke16(0xA000, 0x1234, 0x1234);
  bool answers = platform::address_peek16(0xA000, 0x1234) == 0x1234;
  vga_port_write(0x3CD, saved_select);
  vga_int10(saved_mode);
  return answers;
}

bool oak_rom_text(uint16_t segment) {
  return vga_rom_matches(segment, 0x0118, "OAK") && vga_rom_matches(segment, 0x011C, "TECH");
}

// The cast drops the bits shifted past 8: EAh gives EAEh, then AEh.
uint8_t swap_nibbles(uint8_t v) { return static_cast<uint8_t>(v << 4 | v >> 4); }

}  // namespace

uint16_t vga_tseng_revision() { return vga_indexed_reg_writable(vga_crtc_index_port(), 0x33, 0x0F) ? 4000 : 3000; }

// The mask keeps bits 0, 1 and 3, so the index is at most 11, the table's last place. A register
// value of 0Eh gives index 10 and 2.
uint8_t vga_tseng4000_memory() { return kTseng4000Memory[crtc(0x37) & 0x0B]; }

uint8_t vga_trident_version() { return vga_read_indexed(VGA_SEQUENCER, 0x0B) & 0x0F; }

// Codes 0 to 3 become 1 to 4 units, so code 3 means 1 MB.
uint8_t vga_trident_memory() { return static_cast<uint8_t>((crtc(0x1F) & 3) + 1); }

uint16_t vga_detect_ati() {
  if (!vga_rom_matches(kRom, 0x0031, "761295520") || !vga_rom_matches(kRom, 0x0040, "31")) return 0;
  // The word at 0010h is used as a port only after both ROM texts have matched.
  uint16_t port = platform::address_peek16(kRom, 0x0010);
  return (vga_read_indexed(port, 0xBB) & 0x20) != 0 ? SVGA_CHIP_ATI : 0;
}

uint16_t vga_detect_paradise() {
  if (!vga_rom_matches(kRom, 0x007D, "VGA=")) return 0;
  // 05h opens the extended registers, as in svga_paradise_extensions, so that 0Bh can be read; the
  // 00h below closes them on both outcomes.
  vga_write_indexed(VGA_GRAPHICS, 0x0F, 0x05);
  bool found = (vga_read_indexed(VGA_GRAPHICS, 0x0B) & 0x80) != 0;
  vga_write_indexed(VGA_GRAPHICS, 0x0F, 0x00);
  return found ? SVGA_CHIP_PARADISE : 0;
}

uint16_t vga_detect_trident() {
  if (!vga_rom_find(kRom, 0x1000, "TRIDENT")) return 0;
  // Two units are 512 KB, so a 256 KB board answers 0. Reading the version also selects the new
  // register set.
  return vga_trident_version() >= 2 && vga_trident_memory() >= 2 ? SVGA_CHIP_TRIDENT : 0;
}

uint16_t vga_detect_tseng() {
  if (!vga_rom_find(kRom, 0x1000, "Tseng") && !vga_rom_find(kRom, 0x0400, "STB")) return 0;
  if (vga_tseng_revision() == 4000) return vga_tseng4000_memory() >= 2 ? SVGA_CHIP_TSENG4000 : 0;
  // The 4000 is judged from its configuration register; only the other revision goes through this
  // test, which switches modes.
  return tseng3000_memory_answers() ? SVGA_CHIP_TSENG3000 : 0;
}

uint16_t vga_detect_video7() {
  if (vga_int10(0x6F00).bx != 0x5637) return 0;
  // Bit 7 of AH is ignored, so 82h counts as 2.
  return (platform::reg_high(vga_int10(0x6F07).ax) & 0x7F) >= 2 ? SVGA_CHIP_VIDEO7 : 0;
}

// Leaves graphics-controller register 0Fh at 20h.
uint16_t vga_detect_chip7_8() {
  // A controller that merely keeps 20h in this register would pass as SVGA_CHIP_7, so the earlier
  // tests must have ruled out other families.
  vga_write_indexed(VGA_GRAPHICS, 0x0F, 0x20);
  switch (vga_read_indexed(VGA_GRAPHICS, 0x0F)) {
    case 0x20: return SVGA_CHIP_7;
    case 0x21: return SVGA_CHIP_8;
    default: return 0;
  }
}

uint16_t vga_detect_chips_tech() {
  vga_port_write(0x46E8, 0x1E);  // set-up mode
  bool found = vga_port_read(0x104) == 0xA5;
  // Set-up mode ends on both outcomes, so the int 10h call below meets the adapter in normal
  // operation.
  vga_port_write(0x46E8, 0x0E);
  if (found) return SVGA_CHIP_CHIPS_TECH;
  platform::Registers r = vga_int10(0x5F00);
  return platform::reg_low(r.ax) == 0x5F && platform::reg_high(r.bx) >= 1 ? SVGA_CHIP_CHIPS_TECH : 0;
}

uint16_t vga_detect_chip10() {
  platform::Registers r = vga_int10(0xBF03);
  // A BIOS that ignores the call may also leave AX unchanged, so bit 6 of CX is needed too.
  return r.ax == 0xBF03 && (r.cx & 0x40) != 0 ? SVGA_CHIP_10 : 0;
}

uint16_t vga_detect_everex() {
  platform::Registers r = vga_int10(0x7000);
  // 40h in the top bits of CH is enough here, while hicolor_detect_everex asks for 80h or more.
  return platform::reg_low(r.ax) == 0x70 && (platform::reg_high(r.cx) & 0xC0) != 0 ? SVGA_CHIP_EVEREX : 0;
}

uint16_t vga_detect_genoa() {
  // This byte is the offset of the signature: with 40h here, rom(3) reads C000:0043.
  uint8_t at = platform::address_peek(kRom, 0x0037);
  auto rom = [at](int i) { return platform::address_peek(kRom, static_cast<uint16_t>(at + i)); };
  if (rom(0) != 0x77 || rom(2) != 0x99) return 0;
  // A fourth byte of 66h suffices; with another value the two low bits of CRTC 2Eh must be
  // writable.
  if (rom(3) != 0x66 && !vga_indexed_reg_writable(vga_crtc_index_port(), 0x2E, 0x03)) return 0;
  return vga_indexed_reg_writable(VGA_SEQUENCER, 0x06, 0x3F) ? SVGA_CHIP_GENOA : 0;
}

// Leaves sequencer register 05h as last written.
uint16_t vga_detect_chip13() {
  if (!vga_indexed_reg_writable(VGA_SEQUENCER, 0x05, 0xFF)) return 0;
  // Register 05h has to act as a switch: 10h must refuse writes while it is 0 and take them while
  // it is 1. A register that is writable throughout fails the first check, an absent one the
  // second.
  vga_write_indexed(VGA_SEQUENCER, 0x05, 0);
  if (vga_indexed_reg_writable(VGA_SEQUENCER, 0x10, 0xFF)) return 0;
  vga_write_indexed(VGA_SEQUENCER, 0x05, 1);
  return vga_indexed_reg_writable(VGA_SEQUENCER, 0x10, 0xFF) ? SVGA_CHIP_13 : 0;
}

uint16_t vga_detect_oak() {
  bool found = vga_indexed_reg_writable(0x3DE, 0x11, 0xFF);
  for (uint16_t segment : std::initializer_list<uint16_t>{0xC000, 0xD000, 0xE000, 0xF000})
    found = found || oak_rom_text(segment);
  if (!found) return 0;
  // Neither sign is enough alone: bit 7 of 0Dh must be set as well.
  return (vga_read_indexed(0x3DE, 0x0D) & 0x80) != 0 ? SVGA_CHIP_OAK : 0;
}

uint16_t vga_detect_vesa() {
  platform::FarBuffer buffer(256);
  platform::Registers r;
  r.ax = 0x4F00;
  r.es = buffer.segment();
  r.di = buffer.offset();
  platform::interrupt_call(0x10, r);
  // The four characters carry no terminating zero, hence the explicit length in the comparison.
  char signature[4];
  buffer.read(signature, sizeof signature);
  return r.ax == 0x004F && std::string_view(signature, 4) == "VESA" ? SVGA_CHIP_VESA : 0;
}

// Leaves sequencer register 06h at the identification byte.
uint16_t vga_detect_chip17() {
  uint16_t port = vga_crtc_index_port();
  uint8_t saved = crtc(0x0C);
  vga_write_indexed(port, 0x0C, 0);
  uint8_t id = crtc(0x1F);
  // The identification byte serves as the key to sequencer 06h: with its nibbles swapped the
  // register must read 0, as it stands 1. For EAh the writes are AEh, then EAh.
  vga_write_indexed(VGA_SEQUENCER, 0x06, swap_nibbles(id));
  bool locked = vga_read_indexed(VGA_SEQUENCER, 0x06) == 0;
  vga_write_indexed(VGA_SEQUENCER, 0x06, id);
  bool unlocked = vga_read_indexed(VGA_SEQUENCER, 0x06) == 1;
  // 0Ch is the high byte of the display start address; left at 0 it could shift the picture.
  vga_write_indexed(port, 0x0C, saved);
  return locked && unlocked ? SVGA_CHIP_17 : 0;
}
