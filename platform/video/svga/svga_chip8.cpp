// Chip 8 of the graphics-controller register protocol: register 0Fh reads
// back what was written with bit 0 set, and the bank in register 0Dh: the
// write bank in the low nibble, the read bank in the high one.
#include <array>

#include "platform/video/svga/svga_device.h"
#include "platform/video/video_family.h"

namespace platform {
namespace {

struct Chip8State {
  uint8_t identification = 0;  // graphics-controller 0Fh
  uint8_t bank = 0;            // graphics-controller 0Dh
};

Chip8State& chip8() { return svga_state<Chip8State>(); }

constexpr std::array<VideoMode, 4> kModes = {packed8_mode(0x60, 640, 400), packed8_mode(0x61, 640, 480),
                                             packed8_mode(0x62, 800, 600), packed8_mode(0x63, 1024, 768)};

bool read_register(VgaRegisterFile file, uint8_t index, uint8_t& value) {
  if (file != VgaRegisterFile::kGraphics) return false;
  if (index == 0x0D) value = chip8().bank;
  else if (index == 0x0F) value = chip8().identification | 0x01;
  else return false;
  return true;
}

bool write_register(VgaRegisterFile file, uint8_t index, uint8_t value) {
  if (file != VgaRegisterFile::kGraphics) return false;
  if (index == 0x0D) {
    chip8().bank = value;
    svga_select_split_banks(value, 4);
  } else if (index == 0x0F) {
    chip8().identification = value;
  } else {
    return false;
  }
  return true;
}

void install() { chip8() = Chip8State{}; }

void mode_set(const VideoMode&) { chip8().bank = 0; }

}  // namespace

extern const VideoFamily kChip8Family{"chip8",        1024,    kModes,   install, read_register,
                                      write_register, nullptr, mode_set, 1024};

}  // namespace platform
