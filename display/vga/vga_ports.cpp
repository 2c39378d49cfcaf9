/*
 * Thin wrappers over the port bus, plus the index-then-data access that the VGA's register groups
 * share.
 */
#include "display/vga/vga_ports.h"

#include "platform/video/bios_data_area.h"
#include "platform/bus/port_bus.h"

void vga_port_write(uint16_t port, uint8_t value) { platform::port_out(port, value); }

uint8_t vga_port_read(uint16_t port) { return platform::port_in(port); }

uint8_t vga_read_indexed(uint16_t port, uint8_t index) {
  platform::port_out(port, index);
  return platform::port_in(static_cast<uint16_t>(port + 1));
}

void vga_write_indexed(uint16_t port, uint8_t index, uint8_t value) {
  // Index 0Fh with value 66h goes out as 660Fh: the low byte reaches port, the high byte port + 1.
  platform::port_out16(port, static_cast<uint16_t>(value << 8 | index));
}

uint16_t vga_crtc_index_port() { return platform::bda_word(platform::kBdaCrtcBase); }
