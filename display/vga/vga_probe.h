// Register probes: does a CRT controller answer, does a register keep what
// is written to it. Each probe restores what it changed.
#pragma once
#include <cstdint>

// CRTC register 0Fh at this index port keeps a written 66h.
bool vga_crtc_present(uint16_t index_port);
// The masked bits of the register read back as the mask, then as 0.
bool vga_indexed_reg_writable(uint16_t index_port, uint8_t index, uint8_t mask);
// The same test on a plain port.
// No program calls it; it is part of the library.
bool vga_port_writable(uint16_t port, uint8_t mask);
