// Adapter detection: whether a VGA or only an EGA answers, which CRT
// controllers respond, and which SuperVGA chip family sits on the board.
#pragma once
#include <cstdint>

enum SvgaChip : uint16_t {
  SVGA_CHIP_NONE = 0,
  SVGA_CHIP_TSENG3000 = 1,
  SVGA_CHIP_ATI = 2,
  SVGA_CHIP_PARADISE = 3,
  SVGA_CHIP_VIDEO7 = 4,
  SVGA_CHIP_TRIDENT = 5,
  SVGA_CHIP_TSENG4000 = 6,
  SVGA_CHIP_7 = 7,
  SVGA_CHIP_8 = 8,
  SVGA_CHIP_CHIPS_TECH = 9,
  SVGA_CHIP_10 = 10,
  SVGA_CHIP_EVEREX = 11,
  SVGA_CHIP_GENOA = 12,
  SVGA_CHIP_13 = 13,
  SVGA_CHIP_OAK = 14,
  SVGA_CHIP_XGA = 15,
  SVGA_CHIP_VESA = 16,
  SVGA_CHIP_17 = 17,
};

// Every field 0 or 1, except chip (an SVGA_CHIP_* code).
struct VgaAdapterInfo {
  uint16_t vga_present;
  uint16_t vga_only;  // a VGA and no EGA: the CRTC probes were skipped
  uint16_t ega;
  uint16_t colour_crtc;  // a CRT controller answers at 3D4h
  uint16_t mono_crtc;    // ... at 3B4h
  uint16_t chip;
  bool operator==(const VgaAdapterInfo&) const = default;
};

// The probes set modes and re-lock registers, which would wipe a palette or
// a picture; so they run once, and later calls get the kept answer.
void vga_detect_adapter(VgaAdapterInfo* info);

void vga_detect_reset();  // tests: the next call probes again
