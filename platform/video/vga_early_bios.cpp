// A VGA whose BIOS predates the display combination call: int 10h AX=1A00h
// is not answered and leaves every register as it was.
#include "platform/video/video_family.h"

namespace platform {
namespace {

bool bios(Registers& r) { return r.ax == 0x1A00; }

}  // namespace

extern const VideoFamily kVgaEarlyFamily{"vga-early", 256, {}, nullptr, nullptr, nullptr, bios, nullptr};

}  // namespace platform
