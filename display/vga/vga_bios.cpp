/*
 * Sets and checks modes through int 10h and moves palettes through the DAC ports. The DAC keeps 6
 * bits a component and callers use 8, so loading shifts right by 2 and reading shifts left by 2:
 * 255 is stored as 63 and reads back as 252.
 */
#include "display/vga/vga_bios.h"

#include "core/errors.h"
#include "display/vga/hicolor_state.h"
#include "platform/video/bios_data_area.h"
#include "platform/bus/far_buffer.h"
#include "platform/bus/interrupts.h"
#include "platform/bus/port_bus.h"

namespace {

void read_dac_entry(uint8_t entry, uint8_t* rgb) {
  platform::port_out(0x3C7, entry);
  for (int c = 0; c < 3; ++c) rgb[c] = static_cast<uint8_t>(platform::port_in(0x3C9) << 2);
}

}  // namespace

platform::Registers vga_int10(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
  return platform::interrupt_call_with(0x10, ax, bx, cx, dx);
}

int16_t vga_set_bios_mode(uint16_t mode) {
  // Must precede the mode call, because the BIOS consults these bits when it sets a mode.
  platform::bda_set_equipment_video(mode == 0x07 || mode == 0x0F ? 3 : 2);
  vga_int10(static_cast<uint16_t>(mode & 0xFF));
  // Cleared before the check, so it is 0 even when ERR_CREATE is returned.
  vga_hicolor_mode_set = 0;
  if (platform::reg_low(vga_int10(0x0F00).ax) != (mode & 0xFF)) return ERR_CREATE;
  vga_int10(0x0500);
  return 0;
}

void vga_load_palette(const uint8_t* palette) {
  platform::port_out(0x3C8, 0);
  for (int i = 0; i < 768; ++i) platform::port_out(0x3C9, static_cast<uint8_t>(palette[i] >> 2));
}

int16_t vga_read_palette(uint8_t* palette) {
  if (platform::reg_low(vga_int10(0x1A00).ax) != 0x1A) return 0;
  uint8_t mode = platform::reg_low(vga_int10(0x0F00).ax) & 0x7F;
  if (mode == 0x10 || mode == 0x12) {
    // Sixteen palette registers and the overscan register; the loop below uses just the first
    // sixteen, each naming the DAC entry its colour shows.
    platform::FarBuffer registers(17);
    platform::Registers r;
    r.ax = 0x1009;
    r.es = registers.segment();
    r.dx = registers.offset();
    platform::interrupt_call(0x10, r);
    uint8_t values[17];
    registers.read(values, sizeof values);
    for (int i = 0; i < 16; ++i) read_dac_entry(values[i], palette + 3 * i);
    return 48;
  }
  platform::port_out(0x3C7, 0);
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(platform::port_in(0x3C9) << 2);
  return 768;
}
