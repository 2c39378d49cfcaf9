// Recognising a hi-colour adapter: ATI, Trident and Everex boards with a
// hi-colour DAC, the Sierra DAC (Genoa's ROM texts, or a Tseng 4000 whose
// BIOS reports it) and the SpeedStar 24X. Unlike the chip detection these
// tests run afresh each time; the Trident test leaves the chip in its old
// register set, which the Trident set-up switches back.
#pragma once
#include <cstdint>

// What the detection found. Only HICOLOR_FOUND sets vga_hicolor_chip.
// clang-format off: it reads the attribute as the start of a braced list
enum [[nodiscard]] HicolorDetect : int16_t{
    HICOLOR_PARADISE_ONLY = -1,  // a Paradise board that is no SpeedStar
    HICOLOR_NOT_FOUND = 0,       // no test answered
    HICOLOR_FOUND = 1,           // vga_hicolor_chip set to the family found
};
// clang-format on
HicolorDetect hicolor_detect_chip();

// clang-format off: it reads the attribute as the start of a braced list
enum [[nodiscard]] AtiBoard : int16_t{
    ATI_NONE = 0,         // not an ATI board
    ATI_PLAIN_DAC = 1,    // an ATI without the hi-colour DAC
    ATI_HICOLOR_DAC = 2,  // one with it
};
// clang-format on
AtiBoard hicolor_detect_ati();
bool hicolor_detect_trident();    // the ROM's name and the hi-colour bit
bool hicolor_detect_speedstar();  // the ROM's name
// The Everex board's identification word, or 0 when no Everex BIOS answers.
uint16_t hicolor_everex_query();
bool hicolor_detect_everex();
