// The SuperVGA bank window: one 64 KB window at A000h shows one bank of video
// memory (bank b from b x 64 KB), chosen through the chip family's registers.
// A chip set-up installs its family's routine; the banked span writers switch
// banks only through it.
#pragma once
#include <cstdint>

using BankSwitchFn = void (*)(uint16_t bank);

struct SvgaBankState {
  uint16_t video_segment;    // A000h after every set-up
  uint16_t window_kb;        // 64 after every set-up
  BankSwitchFn bank_switch;  // null until a set-up has run
};

// Zero at program start; rewritten by every set-up that accepts its mode.
extern SvgaBankState vga_bank;

// Each takes effect before the window is next accessed. Values are 8-bit:
// bits a register has no room for are dropped.
void svga_bank_trident(uint16_t bank);
void svga_bank_ati(uint16_t bank);
void svga_bank_video7(uint16_t bank);
void svga_bank_paradise(uint16_t bank);
void svga_bank_tseng3000(uint16_t bank);
void svga_bank_tseng4000(uint16_t bank);
void svga_bank_chip7(uint16_t bank);
void svga_bank_chip8(uint16_t bank);
void svga_bank_chips_tech(uint16_t bank);
void svga_bank_chip10(uint16_t bank);
void svga_bank_everex(uint16_t bank);
void svga_bank_genoa(uint16_t bank);
void svga_bank_chip13(uint16_t bank);
void svga_bank_oak(uint16_t bank);

// Selects the bank with svga_bank_everex and zero-fills the 64 KB window at
// A000h.
void svga_everex_clear_bank(uint16_t bank);

void svga_bank_reset();  // tests: as at program start
