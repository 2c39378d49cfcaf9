/*
 * Turns a resolution index into a hi-colour mode on the family the detection finds.
 * vga_try_hicolor_mode chooses the index, hicolor_set_mode detects, checks the memory and sets the
 * mode, and the caller then derives depth and size from the returned index. State passes between
 * them in globals: the family in vga_hicolor_chip, the mode that is on in vga_hicolor_mode_set and
 * vga_hicolor_mode_index.
 */
#include "display/hicolor/hicolor_mode.h"

#include "display/vga/display_settings.h"
#include "display/hicolor/hicolor_detect.h"
#include "display/vga/hicolor_state.h"
#include "display/svga/svga_bank.h"
#include "display/svga/svga_memory.h"
#include "display/vga/vga_bios.h"
#include "display/svga/vga_detect.h"
#include "platform/bus/interrupts.h"

namespace {

// The family's mode for 800 x 600 (large) or 640 x 480. BIOS modes are set
// with int 10h function 00h itself; a Sierra DAC's call answers AH 0 when
// its mode took.
bool set_family_mode(bool large) {
  switch (vga_hicolor_chip) {
    case HICOLOR_SIERRA: return platform::reg_high(vga_int10(0x10F0, large ? 0x30 : 0x2E).ax) == 0;
    case HICOLOR_ATI: vga_int10(large ? 0x0073 : 0x0072); return true;
    case HICOLOR_TRIDENT: vga_int10(large ? 0x0076 : 0x0074); return true;
    case HICOLOR_SPEEDSTAR: vga_int10(large ? 0x0063 : 0x0072); return true;
    case HICOLOR_EVEREX: {
      vga_int10(0x0006);
      vga_int10(0x00F0, large ? 0x72 : 0x71);
      for (uint16_t bank = 0; bank <= (large ? 10 : 9); ++bank) svga_everex_clear_bank(bank);
      return true;
    }
    default: return false;
  }
}

}  // namespace

bool hicolor_mode_fits(int16_t index) {
  VgaAdapterInfo info{};
  vga_detect_adapter(&info);
  const VgaSize size = vga_nominal_size(index);
  const uint32_t bytes_per_pixel = vga_hicolor_chip == HICOLOR_SPEEDSTAR && index == VGA_RES_640X480 ? 3 : 2;
  // The width is widened first to keep the product in 32 bits: 640 x 480 x 3 is 921600 bytes, or
  // 900 KB, which takes 15 banks of 64 KB.
  return svga_picture_fits(info.chip, uint32_t{size.width} * size.height * bytes_per_pixel);
}

int16_t hicolor_set_mode(int16_t index) {
  if (hicolor_detect_chip() != HICOLOR_FOUND) return -1;
  vga_hicolor_rgb = 0;
  if (index != VGA_RES_640X480 && index != VGA_RES_800X600) return -1;
  // Set ahead of the early return below, so that a mode already on still reports its depth to
  // vga_try_hicolor_mode.
  if (vga_hicolor_chip == HICOLOR_SPEEDSTAR && index == VGA_RES_640X480) vga_hicolor_rgb = 1;
  // Only the mode actually on answers: the other index may differ in size and depth.
  if (vga_hicolor_mode_set == 1 && vga_hicolor_mode_index == index) return index;
  // Checked before the mode state is cleared, so a refusal leaves the record of the current mode
  // intact.
  if (!hicolor_mode_fits(index)) return -1;
  // Cleared first, so that a mode that fails to take is not answered as already on by a later
  // call.
  vga_hicolor_mode_set = 0;
  if (!set_family_mode(index == VGA_RES_800X600)) return -1;
  vga_hicolor_mode_set = 1;
  vga_hicolor_mode_index = index;
  return index;
}

bool vga_try_hicolor_mode(uint16_t* type, uint16_t* width, uint16_t* height) {
  int16_t index = vga_max_resolution;
  bool kept = index == VGA_RES_320X200 || index == VGA_RES_640X350 || index == VGA_RES_800X600 ||
              index == VGA_RES_1024X768 || index == VGA_RES_1024X1024;
  // Of the kept indices only 800 x 600 can succeed; the others come back as -1 and take the 8-bit
  // branch.
  int16_t result = hicolor_set_mode(kept ? index : int16_t{VGA_RES_640X480});
  if (result != VGA_RES_640X480 && result != VGA_RES_800X600) {
    vga_display_bpp = 8;
    VgaSize nominal = vga_nominal_size(vga_max_resolution);
    *width = nominal.width;
    *height = nominal.height;
    return false;
  }
  vga_display_bpp = vga_hicolor_rgb != 0 ? 24 : 16;
  *type = VGA_SCREEN_BANKED;
  vga_max_resolution = result;
  VgaSize size = vga_nominal_size(result);
  *width = size.width;
  *height = size.height;
  return true;
}
