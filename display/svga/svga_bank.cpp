#include "display/svga/svga_bank.h"

#include <initializer_list>

#include "display/svga/svga_extensions.h"
#include "display/vga/vga_ports.h"
#include "platform/bus/address_space.h"
#include "platform/bus/interrupts.h"
#include "platform/bus/port_bus.h"

SvgaBankState vga_bank{};

namespace {

uint8_t low8(unsigned v) { return static_cast<uint8_t>(v); }

// Bit 5 of the miscellaneous output, the other bits kept.
void set_misc_bit5(unsigned bit) {
  uint8_t misc = vga_port_read(VGA_MISC_READ);
  vga_port_write(VGA_MISC_WRITE, low8((misc & ~0x20u) | (bit & 1) << 5));
}

// The Everex BIOS's own routine: in the first option-ROM segment that has
// something at its offset, else in the system ROM.
uint16_t everex_routine_segment(uint16_t offset) {
  for (uint16_t segment : std::initializer_list<uint16_t>{0xC000, 0xD000, 0xE000})
    if (platform::address_peek16(segment, offset) != 0xFFFF) return segment;
  return 0xF000;
}

}  // namespace

void svga_bank_trident(uint16_t bank) { vga_write_indexed(VGA_SEQUENCER, 0x0E, low8(bank ^ 2)); }

void svga_bank_ati(uint16_t bank) {
  uint16_t port = svga_ati_port;
  uint8_t old = vga_read_indexed(port, 0xB2);
  vga_write_indexed(port, 0xB2, low8((old & 0xE1u) | bank << 1));
}

void svga_bank_video7(uint16_t bank) {
  set_misc_bit5(bank >> 1);
  vga_write_indexed(VGA_SEQUENCER, 0xF9, low8(bank & 1));
  uint8_t old = vga_read_indexed(VGA_SEQUENCER, 0xF6);
  vga_write_indexed(VGA_SEQUENCER, 0xF6, low8((old & 0xF0u) | (bank & 0x0Cu) >> 2 | (bank & 0x0Cu)));
}

void svga_bank_paradise(uint16_t bank) { vga_write_indexed(VGA_GRAPHICS, 0x09, low8(bank << 4)); }

void svga_bank_tseng3000(uint16_t bank) { vga_port_write(0x3CD, low8((bank | 8u) << 3 | bank)); }

void svga_bank_tseng4000(uint16_t bank) { vga_port_write(0x3CD, low8(bank << 4 | bank)); }

// The bank's upper bits go to port 3D0h as the high byte of a 16-bit write to 3CFh.
void svga_bank_chip7(uint16_t bank) {
  vga_port_write(VGA_GRAPHICS, 0x00);
  set_misc_bit5(bank);
  vga_port_write(VGA_GRAPHICS + 1, 0x00);
  uint8_t old = vga_port_read(0x3D0);
  platform::port_out16(VGA_GRAPHICS + 1, static_cast<uint16_t>(low8((old & 0xFCu) | bank >> 1) << 8));
}

void svga_bank_chip8(uint16_t bank) {
  vga_port_write(VGA_GRAPHICS, 0x00);
  vga_write_indexed(VGA_GRAPHICS, 0x0D, low8(bank << 4 | bank));
}

// Through set-up mode, which enables the extension registers, then extension
// register 10h at their own index port.
void svga_bank_chips_tech(uint16_t bank) {
  platform::port_out16(0x46E8, 0x001E);
  platform::port_out16(0x103, 0x0080);
  vga_port_write(0x46E8, 0x0E);
  vga_write_indexed(0x3D6, 0x10, low8(bank * 4u));
}

void svga_bank_chip10(uint16_t bank) {
  vga_write_indexed(VGA_GRAPHICS, 0x50, 0x00);
  vga_write_indexed(VGA_GRAPHICS, 0x45, low8(bank << 4));
}

void svga_bank_everex(uint16_t bank) {
  platform::Registers query;
  query.ax = 0x7000;
  query.bx = 4;
  platform::interrupt_call(0x10, query);
  platform::Registers call;
  call.dx = bank;
  platform::far_call(everex_routine_segment(query.di), query.di, call);
}

void svga_everex_clear_bank(uint16_t bank) {
  svga_bank_everex(bank);
  platform::address_fill(0xA000, 0, 0, 0x10000);
}

void svga_bank_genoa(uint16_t bank) { vga_write_indexed(VGA_SEQUENCER, 0x06, low8(0x40u | bank << 3 | bank)); }

void svga_bank_chip13(uint16_t bank) {
  vga_write_indexed(VGA_SEQUENCER, 0x18, low8(bank * 4u));
  vga_write_indexed(VGA_SEQUENCER, 0x19, 0x00);
}

void svga_bank_oak(uint16_t bank) { vga_write_indexed(0x3DE, 0x11, low8((bank & 0x0Fu) << 4 | (bank & 0x0Fu))); }

void svga_bank_reset() { vga_bank = SvgaBankState{}; }
