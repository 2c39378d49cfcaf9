// Chip set-ups: after a family's 256-colour mode has been set, report the
// mode's size, open the chip's extensions where banking needs them, and
// install the family's bank routine in vga_bank (segment A000h, 64 KB
// window). Each returns the mode's height, or ERR_UNSUPPORTED for a mode
// outside its list (or one the chip cannot show), changing nothing then.
#pragma once
#include <cstdint>

// 5Ch-5Eh, and 62h on a version 3 chip with 1 MB.
int16_t svga_setup_trident(uint16_t mode, uint16_t* width, uint16_t* height);
int16_t svga_setup_ati(uint16_t mode, uint16_t* width, uint16_t* height);
// 1Ah-1Dh are taken as 66h-69h.
int16_t svga_setup_video7(uint16_t mode, uint16_t* width, uint16_t* height);
int16_t svga_setup_paradise(uint16_t mode, uint16_t* width, uint16_t* height);
// Both revisions; mode 38h on a 4000 needs memory code 4. With wide set, mode
// 30h reports 800 x 600 and every other mode 640 x 480.
int16_t svga_setup_tseng(uint16_t mode, uint16_t* width, uint16_t* height, uint16_t wide);
int16_t svga_setup_chip7(uint16_t mode, uint16_t* width, uint16_t* height);
int16_t svga_setup_chip8(uint16_t mode, uint16_t* width, uint16_t* height);
int16_t svga_setup_chips_tech(uint16_t mode, uint16_t* width, uint16_t* height);
int16_t svga_setup_chip10(uint16_t mode, uint16_t* width, uint16_t* height);
int16_t svga_setup_everex(uint16_t mode, uint16_t* width, uint16_t* height);
int16_t svga_setup_genoa(uint16_t mode, uint16_t* width, uint16_t* height);
int16_t svga_setup_chip13(uint16_t mode, uint16_t* width, uint16_t* height);
int16_t svga_setup_oak(uint16_t mode, uint16_t* width, uint16_t* height);
