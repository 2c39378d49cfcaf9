/*
 * Probes registers by saving the value, writing test patterns, reading them back and writing the
 * saved value again before returning the verdict.
 */
#include "display/vga/vga_probe.h"

#include "display/vga/vga_ports.h"

bool vga_crtc_present(uint16_t index_port) {
  uint8_t saved = vga_read_indexed(index_port, 0x0F);
  vga_write_indexed(index_port, 0x0F, 0x66);
  bool present = vga_read_indexed(index_port, 0x0F) == 0x66;
  vga_write_indexed(index_port, 0x0F, saved);
  return present;
}

bool vga_indexed_reg_writable(uint16_t index_port, uint8_t index, uint8_t mask) {
  uint8_t saved = vga_read_indexed(index_port, index);
  vga_write_indexed(index_port, index, mask);
  // Both patterns are needed: a port that reads FFh whatever is written passes this test but fails
  // the clearing one below.
  bool sets = (vga_read_indexed(index_port, index) & mask) == mask;
  vga_write_indexed(index_port, index, 0);
  bool clears = (vga_read_indexed(index_port, index) & mask) == 0;
  vga_write_indexed(index_port, index, saved);
  return sets && clears;
}

bool vga_port_writable(uint16_t port, uint8_t mask) {
  uint8_t saved = vga_port_read(port);
  vga_port_write(port, mask);
  bool sets = (vga_port_read(port) & mask) == mask;
  vga_port_write(port, 0);
  bool clears = (vga_port_read(port) & mask) == 0;
  vga_port_write(port, saved);
  return sets && clears;
}
