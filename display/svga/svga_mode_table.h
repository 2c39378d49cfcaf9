// The SuperVGA mode choice, one row per chip family: the small-memory mode,
// the start mode and the size tests that override it, how the mode is set,
// the set-up that installs its bank routine, and the resolution index of
// each mode; and the set-up's answers asked without showing anything. The
// XGA and VESA rows choose a mode but have no set-up, so their modes cannot
// be shown.
#pragma once
#include <cstdint>

#include "display/vga/display_settings.h"
#include "display/svga/svga_bank.h"

enum class SvgaSetThrough : uint8_t {
  kBios,    // vga_set_bios_mode
  kVideo7,  // int 10h AX=6F05h, BL = mode
  kEverex,  // int 10h AX=00F0h, BL = mode, then the banks are cleared
};

using SvgaSetupFn = int16_t (*)(uint16_t mode, uint16_t* width, uint16_t* height);

struct SvgaModeChoice {
  uint16_t mode;  // the BIOS mode (VESA: the VBE mode less 100h)
  SvgaSetThrough through;
  SvgaSetupFn setup;  // null: none
};

// The mode of a request of width x height under the limit: the small-memory
// mode when vga_memory_kb is 256 or less, else the start mode, overridden by
// each later test that matches. False for a chip without a row (none).
bool svga_choose_mode(uint16_t chip, uint16_t width, uint16_t height, VgaSize limit, SvgaModeChoice* choice);
// After a refused mode: the family's next smaller mode, false when none is
// left.
bool svga_next_smaller_mode(uint16_t chip, uint16_t refused, uint16_t* next);
// The resolution index the mode rewrites vga_max_resolution to; current for
// a mode without one. Chip 17 keeps the index unless its chosen mode was
// refused (fell_back), and then takes the Trident's, whose modes it runs.
int16_t svga_mode_index(uint16_t chip, uint16_t mode, int16_t current, bool fell_back);
// The family's set-up, null when it has none (its modes cannot be shown).
SvgaSetupFn svga_chip_setup(uint16_t chip);

// What the family's set-up says of a mode, with nothing it does kept (the
// bank routine installed before and the graphics controller's memory map
// stay): false when it refuses the mode, else the mode's size.
bool svga_mode_size(uint16_t chip, uint16_t mode, VgaSize* size);
// The bank routine the family's set-up installs, with the chip's extensions
// opened for it and nothing else kept; null without a set-up.
BankSwitchFn svga_chip_bank_routine(uint16_t chip);
