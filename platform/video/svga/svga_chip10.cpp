// Chip 10: int 10h AX=BF03h answers with bit 6 of CL set, and the bank is in
// graphics-controller register 45h in 4 KB units (one bank for reads and
// writes).
#include <array>

#include "platform/video/svga/svga_device.h"
#include "platform/video/video_family.h"

namespace platform {
namespace {

uint8_t& bank_register() {
  static uint8_t value = 0;
  return value;
}

constexpr std::array<VideoMode, 1> kModes = {packed8_mode(0x2E, 640, 480)};

bool read_register(VgaRegisterFile file, uint8_t index, uint8_t& value) {
  if (file != VgaRegisterFile::kGraphics || index != 0x45) return false;
  value = bank_register();
  return true;
}

bool write_register(VgaRegisterFile file, uint8_t index, uint8_t value) {
  if (file != VgaRegisterFile::kGraphics || index != 0x45) return false;
  bank_register() = value;
  svga_select_bank(value, 4);
  return true;
}

bool bios(Registers& r) {
  if (r.ax != 0xBF03) return false;
  set_reg_low(r.cx, 0x40);
  return true;
}

void install() { bank_register() = 0; }

void mode_set(const VideoMode&) { bank_register() = 0; }

}  // namespace

extern const VideoFamily kChip10Family{"chip10",       512,  kModes,   install, read_register,
                                       write_register, bios, mode_set, 1024};

}  // namespace platform
