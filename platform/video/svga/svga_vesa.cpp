// A board with a VESA BIOS extension: int 10h AX=4F00h fills the 256-byte
// controller information at ES:DI ("VESA", version 1.2, memory in 64 KB
// blocks) and answers AX=004Fh.
#include <array>

#include "platform/bus/address_space.h"
#include "platform/video/svga/svga_device.h"
#include "platform/video/video_family.h"

namespace platform {
namespace {

bool bios(Registers& r) {
  if (r.ax != 0x4F00) return false;
  std::array<uint8_t, 256> info{'V', 'E', 'S', 'A', 0x02, 0x01};
  uint16_t blocks = static_cast<uint16_t>(vga_memory_kb() / 64);
  info[0x12] = static_cast<uint8_t>(blocks);
  info[0x13] = static_cast<uint8_t>(blocks >> 8);
  address_copy_in(r.es, r.di, info.data(), info.size());
  r.ax = 0x004F;
  return true;
}

}  // namespace

extern const VideoFamily kVesaFamily{"vesa", 1024, {}, nullptr, nullptr, nullptr, bios, nullptr};

}  // namespace platform
