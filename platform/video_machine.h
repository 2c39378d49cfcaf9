// The stand-in PC's display adapter, chosen by IMGPC_VIDEO: vga (default),
// ega, cga, mono, none, or a SuperVGA family by its name (video_family.h).
// IMGPC_VIDEO_KB sets video memory (defaults: vga and ega 256, cga 16, mono
// 4, a family its own).
#pragma once
#include <cstdint>

#include "platform/video_modes.h"

namespace platform {

struct VideoFamily;

// Puts the adapter, its ROM and its BIOS on the machine; called as the
// machine starts and after every machine reset.
void video_machine_install();

// The same for a given adapter (and family, or null) and memory size.
void video_machine_install_adapter(VideoAdapter adapter, const VideoFamily* family, uint32_t memory_kb);

}  // namespace platform
