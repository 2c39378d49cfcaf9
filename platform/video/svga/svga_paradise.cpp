// The Paradise family: "VGA=" in its ROM, graphics-controller register 0Fh
// that unlocks the extended registers 09h-0Eh when its low three bits are 5,
// register 0Bh with bit 7 set (bit 6 too from 1 MB), and the bank in
// register 09h in 4 KB units (one bank for reads and writes).
//
// IMGPC_VIDEO_VARIANT=speedstar: the SpeedStar 24X, its name in the ROM and
// its hi-colour DAC with the R, G, B mode 72h (640 x 480) and the 5-5-5 mode
// 63h (800 x 600).
#include <array>

#include "platform/video/hicolor_dac.h"
#include "platform/video/svga/svga_device.h"
#include "platform/video/video_family.h"
#include "platform/video/video_rom.h"

namespace platform {
namespace {

struct ParadiseState {
  uint8_t lock = 0;  // graphics-controller 0Fh
  uint8_t bank = 0;  // graphics-controller 09h
};

ParadiseState& paradise() { return svga_state<ParadiseState>(); }

constexpr std::array<VideoMode, 4> kModes = {packed8_mode(0x5C, 800, 600), packed8_mode(0x5E, 640, 400),
                                             packed8_mode(0x5F, 640, 480), packed8_mode(0x60, 1024, 768)};
constexpr std::array<VideoMode, 2> kSpeedStarModes = {direct24_mode(0x72, 640, 480), direct15_mode(0x63, 800, 600)};

bool unlocked() { return (paradise().lock & 7) == 5; }
bool extended(uint8_t index) { return index >= 0x09 && index <= 0x0E; }

bool read_register(VgaRegisterFile file, uint8_t index, uint8_t& value) {
  if (file != VgaRegisterFile::kGraphics) return false;
  if (index == 0x0F) value = paradise().lock;
  else if (!extended(index)) return false;
  else if (!unlocked()) value = 0xFF;
  else if (index == 0x09) value = paradise().bank;
  else if (index == 0x0B) value = vga_memory_kb() >= 1024 ? 0xC0 : 0x80;
  else value = 0xFF;
  return true;
}

bool write_register(VgaRegisterFile file, uint8_t index, uint8_t value) {
  if (file != VgaRegisterFile::kGraphics) return false;
  if (index == 0x0F) {
    paradise().lock = value;
  } else if (index == 0x09 && unlocked()) {
    paradise().bank = value;
    svga_select_bank(value, 4);
  }
  return index == 0x0F || extended(index);
}

void install() {
  paradise() = ParadiseState{};
  video_rom_write(0x007D, "VGA=");
  if (!svga_variant("speedstar")) return;
  video_rom_write(0x0120, "SpeedStar 24X stand-in video BIOS");
  hicolor_dac_install(kSpeedStarModes);
}

void mode_set(const VideoMode&) { paradise().bank = 0; }

}  // namespace

extern const VideoFamily kParadiseFamily{"paradise",     1024,    kModes,   install, read_register,
                                         write_register, nullptr, mode_set, 1024};

}  // namespace platform
