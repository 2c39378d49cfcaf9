/*
 * Keeps one view of the board's mode table, so a new install replaces the last, and lookups return
 * pointers into the caller's own storage.
 */
#include "platform/video/hicolor_dac.h"

namespace platform {
namespace {

std::span<const VideoMode>& dac_modes() {
  static std::span<const VideoMode> modes;
  return modes;
}

}  // namespace

void hicolor_dac_install(std::span<const VideoMode> bios_modes) { dac_modes() = bios_modes; }

void hicolor_dac_remove() { dac_modes() = {}; }

const VideoMode* hicolor_dac_mode(uint8_t number) {
  for (const VideoMode& m : dac_modes())
    if (m.number == number) return &m;
  return nullptr;
}

}  // namespace platform
