// Opening (1) and closing (0) a chip's extended registers, as its set-up
// needs them for banking. The families whose banks need no opening have no
// hook.
#pragma once
#include <cstdint>

// Memory map A000h, 64 KB; the chip's new register set.
void svga_trident_extensions(uint16_t open);
void svga_video7_extensions(uint16_t open);
void svga_paradise_extensions(uint16_t open);

// Keeps the ATI extended register port, the word at C000:0010, for the bank
// routine (whichever the flag).
void svga_ati_read_port(uint16_t open);
extern uint16_t svga_ati_port;

void svga_extensions_reset();  // tests: nothing opened
