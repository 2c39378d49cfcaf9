#include "display/view/svga_mode.h"

#include "display/vga/display_settings.h"
#include "display/hicolor/hicolor_detect.h"
#include "display/hicolor/hicolor_mode.h"
#include "display/vga/hicolor_state.h"
#include "display/svga/svga_bank.h"
#include "display/svga/svga_memory.h"
#include "display/svga/svga_mode_table.h"
#include "display/vga/vga_bios.h"
#include "display/svga/vga_detect.h"
#include "platform/bus/interrupts.h"

namespace {

// The Everex modes leave their banks cleared, and the text-mode setter
// clears them again (vga_hicolor_chip 20).
void set_everex_mode(uint16_t mode) {
  vga_int10(0x00F0, mode);
  uint16_t last = mode == 0x32 ? 14 : mode == 0x31 ? 11 : 9;
  for (uint16_t bank = 0; bank <= last; ++bank) svga_everex_clear_bank(bank);
  vga_hicolor_chip = HICOLOR_EVEREX_256;
}

void set_chip_mode(const SvgaModeChoice& choice) {
  switch (choice.through) {
    // Like the chips' own mode calls, a BIOS mode that did not take is not reported.
    case SvgaSetThrough::kBios: static_cast<void>(vga_set_bios_mode(choice.mode)); return;
    case SvgaSetThrough::kVideo7: vga_int10(0x6F05, choice.mode); break;
    case SvgaSetThrough::kEverex: set_everex_mode(choice.mode); break;
  }
  vga_hicolor_mode_set = 0;
}

// The chosen mode, or the family's next smaller one, that its set-up
// accepts and whose picture the board's memory holds, with its size; false
// when none is left or the family has no set-up. fell_back tells whether the
// chosen one was passed over.
bool plan_chip_mode(uint16_t chip, SvgaModeChoice* choice, VgaSize* size, bool* fell_back) {
  if (choice->setup == nullptr) return false;
  const uint32_t memory = uint32_t{svga_memory_kb(chip)} * 1024;
  *fell_back = false;
  for (;;) {
    if (svga_mode_size(chip, choice->mode, size) && uint32_t{size->width} * size->height <= memory) return true;
    if (!svga_next_smaller_mode(chip, choice->mode, &choice->mode)) return false;
    *fell_back = true;
  }
}

enum class Apply {
  kSet,   // the BIOS mode set, the set-up run, the index rewritten
  kPick,  // the set-up run, the index rewritten
  kPlan,  // nothing changed
};

int16_t choose_mode(uint16_t* type, uint16_t* width, uint16_t* height, Apply apply) {
  VgaSize limit = vga_nominal_size(vga_max_resolution);
  VgaAdapterInfo info{};
  vga_detect_adapter(&info);
  uint16_t w = *width, h = *height;
  SvgaModeChoice choice{};
  VgaSize size{};
  bool fell_back = false;
  bool chip_mode = info.chip != SVGA_CHIP_NONE && w > 320 && h > 200 &&
                   svga_choose_mode(info.chip, w, h, limit, &choice) &&
                   plan_chip_mode(info.chip, &choice, &size, &fell_back);
  if (chip_mode) {
    w = size.width;
    h = size.height;
    if (apply == Apply::kSet) set_chip_mode(choice);
    if (apply != Apply::kPlan) {
      // The plan asked the set-up already; mode functions pass no set-up result up.
      static_cast<void>(choice.setup(choice.mode, &w, &h));
      vga_max_resolution = svga_mode_index(info.chip, choice.mode, vga_max_resolution, fell_back);
    }
  } else if (info.vga_present) {
    w = 320;
    h = 200;
    if (apply != Apply::kPlan) vga_max_resolution = VGA_RES_320X200;
    if (apply == Apply::kSet) static_cast<void>(vga_set_bios_mode(0x13));  // reported by no mode function
  }
  *width = w;
  *height = h;
  if (info.chip != SVGA_CHIP_NONE && w > 320 && h > 200) *type = VGA_SCREEN_BANKED;
  else if (info.vga_present) *type = VGA_SCREEN_MODE13;
  else if (info.ega) *type = VGA_SCREEN_EGA;
  return 1;
}

}  // namespace

int16_t svga_set_mode(uint16_t* type, uint16_t* width, uint16_t* height) {
  return choose_mode(type, width, height, Apply::kSet);
}

int16_t svga_pick_mode(uint16_t* type, uint16_t* width, uint16_t* height) {
  return choose_mode(type, width, height, Apply::kPick);
}

int16_t svga_plan_mode(uint16_t* type, uint16_t* width, uint16_t* height) {
  return choose_mode(type, width, height, Apply::kPlan);
}

int16_t vga_set_resolution(int16_t index) {
  uint8_t mode = platform::reg_low(vga_int10(0x0F00).ax) & 0x7F;
  if (vga_max_resolution == -1) index = VGA_RES_640X480;
  if (vga_max_resolution == index && mode >= 0x13 && vga_hicolor_mode_set == 0) return index;
  vga_max_resolution = index;
  vga_hicolor_present = 0;
  if ((index == VGA_RES_640X480 || index == VGA_RES_800X600) && hicolor_detect_chip() == HICOLOR_FOUND &&
      hicolor_mode_fits(index))
    vga_hicolor_present = 1;
  return vga_reset_resolution();
}

int16_t vga_reset_resolution() {
  VgaSize nominal = vga_nominal_size(vga_max_resolution);
  uint16_t type = 0, width = nominal.width, height = nominal.height;
  return svga_set_mode(&type, &width, &height);
}
