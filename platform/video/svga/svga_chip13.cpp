// Chip 13 of the sequencer register protocol: register 05h unlocks register
// 10h while it holds 1, and the bank is in register 18h in 16 KB units (one
// bank for reads and writes).
#include <array>

#include "platform/video/svga/svga_device.h"
#include "platform/video/video_family.h"

namespace platform {
namespace {

struct Chip13State {
  uint8_t unlock = 0;  // sequencer 05h
  uint8_t reg_10 = 0;
  uint8_t bank = 0;  // sequencer 18h
};

Chip13State& chip13() { return svga_state<Chip13State>(); }

constexpr std::array<VideoMode, 4> kModes = {packed8_mode(0x5C, 800, 600), packed8_mode(0x5D, 640, 400),
                                             packed8_mode(0x5E, 640, 400), packed8_mode(0x5F, 640, 480)};

bool read_register(VgaRegisterFile file, uint8_t index, uint8_t& value) {
  const Chip13State& c = chip13();
  if (file != VgaRegisterFile::kSequencer) return false;
  if (index == 0x05) value = c.unlock;
  else if (index == 0x10) value = c.unlock == 1 ? c.reg_10 : 0x00;
  else if (index == 0x18) value = c.bank;
  else return false;
  return true;
}

bool write_register(VgaRegisterFile file, uint8_t index, uint8_t value) {
  Chip13State& c = chip13();
  if (file != VgaRegisterFile::kSequencer) return false;
  if (index == 0x05) {
    c.unlock = value;
  } else if (index == 0x10) {
    if (c.unlock == 1) c.reg_10 = value;
  } else if (index == 0x18) {
    c.bank = value;
    svga_select_bank(value, 16);
  } else {
    return false;
  }
  return true;
}

void install() { chip13() = Chip13State{}; }

void mode_set(const VideoMode&) { chip13().bank = 0; }

}  // namespace

extern const VideoFamily kChip13Family{"chip13",       1024,    kModes,   install, read_register,
                                       write_register, nullptr, mode_set, 4096};

}  // namespace platform
