#include "programs/menu/menu_adapter.h"

#include <algorithm>
#include <array>

#include "display/vga/display_settings.h"
#include "display/view/svga_mode.h"
#include "display/view/vga_adapter_limits.h"
#include "platform/screen/console.h"
#include "programs/menu/menu_screen.h"

namespace {

// An EGA reports no sizes and a machine without a VGA or an EGA no type: both
// are told so, since no image can be viewed on them.
void adapter_information(MenuSession&) {
  menu_clear_screen();
  uint16_t type = 0, width = 0, height = 0;
  vga_get_adapter_limits(&type, &width, &height);
  if (type == VGA_SCREEN_EGA && (width == 0 || height == 0))
    platform::dos_print("\n\nVIDEO TYPE =  EGA\nNo VGA modes: images cannot be viewed");
  else if (type == VGA_SCREEN_EGA) platform::dos_print("\n\nVIDEO TYPE =  EGA\nWidth = %d, Height = %d", width, height);
  else if (type == VGA_SCREEN_MODE13)
    platform::dos_print("\n\nVIDEO TYPE = Standared VGA with 256K of memory\nWidth = %d, Height = %d", width, height);
  else if (type == VGA_SCREEN_BANKED)
    platform::dos_print("\n\nVIDEO TYPE =  SuperVGA with 512K or more memory\nWidth = %d, Height = %d", width, height);
  else platform::dos_print("\n\nVIDEO TYPE =  No VGA or EGA found\nImages cannot be viewed");
  platform::dos_print("\n\nPress any key to continue.");
}

// The mode is set at once: the next text shows on the graphics screen.
void set_resolution(MenuSession&) {
  const int32_t index = menu_ask_number("MAX VGA resolution 0-320x200, 1-640x350, 2-640x480, 3-800x600, 4-1024x768. ");
  if (index < VGA_RES_320X200 || index > VGA_RES_1024X768) {
    menu_fail("Error: Unknown VGA resolution %d. Press any key to continue.", index);
    return;
  }
  vga_set_resolution(static_cast<int16_t>(index));
  platform::dos_print("VGA size set OK!  Press any key to continue.");
}

void set_memory(MenuSession&) {
  const int32_t kilobytes = menu_ask_number("VGA memory in Kbytes: ");
  if (kilobytes < VGA_SMALL_MEMORY_KB) {
    platform::dos_print("Error: %d Unknown VGA memory size", kilobytes);
    return;
  }
  vga_set_memory_kb(static_cast<uint16_t>(std::min<int32_t>(kilobytes, UINT16_MAX)));
  platform::dos_print("VGA memory set! Press any key to continue.\n");
}

constexpr std::array<MenuItem, 3> kItems = {{
    {47, adapter_information},
    {48, set_resolution},
    {49, set_memory},
}};

}  // namespace

std::span<const MenuItem> menu_adapter_items() { return kItems; }
