// The stand-in PC's display adapter, chosen by IMGPC_VIDEO: vga, ega, cga,
// mono, none, or a SuperVGA family by its name (video_family.h). Unset, the
// machine has the best picture on offer: a 1 MB Paradise board with the
// SpeedStar 24X's hi-colour DAC. IMGPC_VIDEO_KB sets video memory (defaults:
// vga and ega 256, cga 16, mono 4, a family its own; a board with bank
// registers takes whole 64 KB banks), IMGPC_VIDEO_VARIANT a board's
// variations.
#pragma once
#include <cstdint>

#include "platform/video/video_modes.h"

namespace platform {

struct VideoFamily;

// Puts the adapter, its ROM and its BIOS on the machine; called as the
// machine starts and after every machine reset.
void video_machine_install();

// The same for a given adapter (and family, or null), memory size and
// variations (comma-separated words).
void video_machine_install_adapter(VideoAdapter adapter, const VideoFamily* family, uint32_t memory_kb,
                                   const char* variants = "");

// The variations of the board in place, for its family's install.
const char* video_machine_variants();

}  // namespace platform
