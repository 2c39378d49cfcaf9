// One test per SuperVGA chip family, each answering its SVGA_CHIP_* code or
// 0, and the chip helpers the set-ups share. The tests run only on a VGA, in
// the order vga_detect_adapter gives; each may rely on the earlier ones
// having answered 0.
#pragma once
#include <cstdint>

uint16_t vga_detect_ati();
uint16_t vga_detect_paradise();
uint16_t vga_detect_trident();
uint16_t vga_detect_tseng();  // SVGA_CHIP_TSENG3000, SVGA_CHIP_TSENG4000 or 0
uint16_t vga_detect_video7();
uint16_t vga_detect_chip7_8();  // SVGA_CHIP_7, SVGA_CHIP_8 or 0
uint16_t vga_detect_chips_tech();
uint16_t vga_detect_chip10();
uint16_t vga_detect_everex();
uint16_t vga_detect_genoa();
uint16_t vga_detect_chip13();
uint16_t vga_detect_oak();
uint16_t vga_detect_vesa();
uint16_t vga_detect_chip17();

// 3000 or 4000: only the 4000 has a writable CRTC register 33h.
uint16_t vga_tseng_revision();
// 1, 2 or 4, from the memory configuration in CRTC register 37h.
uint8_t vga_tseng4000_memory();
uint8_t vga_trident_version();
// In 256 KB units.
uint8_t vga_trident_memory();
