// Recognising a hi-colour adapter: ATI, Trident and Everex boards with a
// hi-colour DAC, the Sierra DAC (Genoa's ROM texts, or a Tseng 4000 whose
// BIOS reports it) and the SpeedStar 24X. Unlike the chip detection these
// tests run afresh each time; the Trident test leaves the chip in its old
// register set, which the Trident set-up switches back.
#pragma once
#include <cstdint>

// 1 with vga_hicolor_chip set to the family found; 0 when no test answered,
// -1 for a Paradise board that is no SpeedStar (vga_hicolor_chip kept).
int16_t hicolor_detect_chip();

// 0 not an ATI board, 1 an ATI without the hi-colour DAC, 2 one with it.
int16_t hicolor_detect_ati();
int16_t hicolor_detect_trident();    // 1 or -1
int16_t hicolor_detect_speedstar();  // 1 or -1
// The Everex board's identification word, or 0 when no Everex BIOS answers.
uint16_t hicolor_everex_query();
int16_t hicolor_detect_everex();  // 1 or 0
