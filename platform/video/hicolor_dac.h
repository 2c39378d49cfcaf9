// A hi-colour DAC on a SuperVGA board: it adds the board's direct-colour
// modes (5-5-5 words or R, G, B bytes, one line after another through the
// board's banks) to those int 10h function 00h sets. A family puts one on
// its board while it installs, when IMGPC_VIDEO_VARIANT asks for it; the
// machine takes it off with the family.
#pragma once
#include <cstdint>
#include <span>

#include "platform/video/video_modes.h"

namespace platform {

// The modes stay the caller's: static tables of the family.
void hicolor_dac_install(std::span<const VideoMode> bios_modes);
void hicolor_dac_remove();
// The DAC's mode of this number, or null (also without a DAC).
const VideoMode* hicolor_dac_mode(uint8_t number);

}  // namespace platform
