// The seam between the base VGA and a SuperVGA family. A family is one
// device file defining a VideoFamily record and one line in
// video_family_registry.cpp; IMGPC_VIDEO=<name> picks it. The machine then
// installs the base VGA with the family's memory size, calls install, hooks
// bios ahead of the base video BIOS, and asks the family's register hooks and
// mode table before the base ones. Every hook may be null.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/bus/interrupts.h"
#include "platform/video/vga.h"
#include "platform/video/video_modes.h"

namespace platform {

struct VideoFamily {
  const char* name;            // the IMGPC_VIDEO value
  uint32_t default_memory_kb;  // IMGPC_VIDEO_KB overrides it
  // Extended modes (number, kind, size, bytes per line), asked before the
  // base table: the BIOS sets them, the renderer shows them.
  std::span<const VideoMode> modes;
  // After the base VGA is reset and on the bus: ROM bytes (video_rom_write),
  // extra ports (port_claim), far entry points, the family's own state.
  void (*install)();
  // Asked first for every register read and write of the sequencer, graphics
  // controller, CRTC and attribute files (and kMisc, index 0, for 3C2h/3CCh).
  // True when the family answered; otherwise the base VGA does (a standard
  // index) or reads FFh and drops the write (any other index). A bank
  // register's write calls vga_set_banks.
  bool (*read_register)(VgaRegisterFile file, uint8_t index, uint8_t& value);
  bool (*write_register)(VgaRegisterFile file, uint8_t index, uint8_t value);
  // int 10h extensions: true when answered (the base BIOS is not asked then).
  InterruptHandler bios;
  // After every mode set, base or extended: banks back to 0 and so on.
  void (*mode_set)(const VideoMode& mode);
  // How much video memory its bank registers reach; 0: all of it. The BIOS
  // sets no mode whose picture lies beyond.
  uint32_t bank_reach_kb = 0;
};

// The families known by name; null when none has that name.
const VideoFamily* video_family_find(const char* name);
std::vector<const VideoFamily*> video_families();

}  // namespace platform
