#include "display/view/vga_adapter_limits.h"

#include <algorithm>

#include "display/vga/display_settings.h"
#include "display/view/svga_mode.h"
#include "display/svga/svga_mode_table.h"
#include "display/svga/vga_detect.h"

namespace {

struct Limits {
  VgaSize small;  // 256 KB or less
  VgaSize large;
};

// Chip 17 runs the Trident modes.
Limits chip_limits(uint16_t chip) {
  switch (chip) {
    case SVGA_CHIP_TSENG3000:
    case SVGA_CHIP_TSENG4000:
    case SVGA_CHIP_EVEREX: return {{640, 350}, {1024, 768}};
    case SVGA_CHIP_VIDEO7:
    case SVGA_CHIP_CHIPS_TECH:
    case SVGA_CHIP_13: return {{640, 400}, {800, 600}};
    case SVGA_CHIP_10: return {{640, 480}, {640, 480}};  // its one mode, whatever the memory
    case SVGA_CHIP_GENOA: return {{640, 350}, {800, 600}};
    case SVGA_CHIP_OAK: return {{640, 480}, {800, 600}};
    default: return {{640, 400}, {1024, 768}};  // ATI, Paradise, Trident, chips 7, 8 and 17
  }
}

}  // namespace

int16_t vga_get_adapter_limits(uint16_t* type, uint16_t* width, uint16_t* height) {
  *type = 0;
  *width = 0;
  *height = 0;
  VgaAdapterInfo info{};
  vga_detect_adapter(&info);
  if (svga_chip_setup(info.chip) != nullptr) {
    Limits limits = chip_limits(info.chip);
    VgaSize size = vga_memory_kb <= VGA_SMALL_MEMORY_KB ? limits.small : limits.large;
    VgaSize nominal = vga_nominal_size(vga_max_resolution);
    // Nor larger than the mode the index sets, which the board's memory
    // may keep smaller: a view scaled past it would be cut or wrap.
    uint16_t planned_type = 0, planned_width = nominal.width, planned_height = nominal.height;
    svga_plan_mode(&planned_type, &planned_width, &planned_height);
    *width = std::min({size.width, nominal.width, planned_width});
    *height = std::min({size.height, nominal.height, planned_height});
    *type = VGA_SCREEN_BANKED;
  } else if (info.vga_present) {
    *width = 320;
    *height = 200;
    *type = VGA_SCREEN_MODE13;
  } else if (info.ega) {
    *type = VGA_SCREEN_EGA;
  }
  return 1;
}
