// Port access of the display code. Register r of an index port p is reached
// by writing r to p and reading or writing the data at p + 1; the chip code
// writes index and data as one 16-bit write (index low, data high).
#pragma once
#include <cstdint>

inline constexpr uint16_t VGA_SEQUENCER = 0x3C4;
inline constexpr uint16_t VGA_GRAPHICS = 0x3CE;
inline constexpr uint16_t VGA_MISC_WRITE = 0x3C2;
inline constexpr uint16_t VGA_MISC_READ = 0x3CC;

void vga_port_write(uint16_t port, uint8_t value);
uint8_t vga_port_read(uint16_t port);

uint8_t vga_read_indexed(uint16_t port, uint8_t index);
void vga_write_indexed(uint16_t port, uint8_t index, uint8_t value);

// The CRT controller's index port as the BIOS data area records it (3D4h, or 3B4h).
uint16_t vga_crtc_index_port();
