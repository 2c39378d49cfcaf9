// Chip 17 of the CRTC identification protocol: CRTC register 1Fh holds its
// identification byte, and sequencer register 06h reads 1 once that byte is
// written to it (0 after any other value). It runs the Trident modes, with
// the bank in sequencer register 0Eh, bit 1 inverted (one bank for reads and
// writes); it has no Trident version register.
#include <array>

#include "platform/video/svga/svga_device.h"
#include "platform/video/video_family.h"

namespace platform {
namespace {

constexpr uint8_t kIdentification = 0x9A;

struct Chip17State {
  bool unlocked = false;  // sequencer 06h
  uint8_t bank_register = 0x02;
};

Chip17State& chip17() { return svga_state<Chip17State>(); }

constexpr std::array<VideoMode, 4> kModes = {packed8_mode(0x5C, 640, 400), packed8_mode(0x5D, 640, 480),
                                             packed8_mode(0x5E, 800, 600), packed8_mode(0x62, 1024, 768)};

bool read_register(VgaRegisterFile file, uint8_t index, uint8_t& value) {
  if (file == VgaRegisterFile::kCrtc && index == 0x1F) value = kIdentification;
  else if (file == VgaRegisterFile::kSequencer && index == 0x06) value = chip17().unlocked ? 1 : 0;
  else if (file == VgaRegisterFile::kSequencer && index == 0x0E) value = chip17().bank_register;
  else return false;
  return true;
}

bool write_register(VgaRegisterFile file, uint8_t index, uint8_t value) {
  if (file == VgaRegisterFile::kCrtc && index == 0x1F) return true;  // read-only
  if (file != VgaRegisterFile::kSequencer) return false;
  if (index == 0x06) {
    chip17().unlocked = value == kIdentification;
  } else if (index == 0x0E) {
    chip17().bank_register = value;
    uint32_t bank = (value ^ 0x02) & 0x0F;
    svga_select_bank(bank);
  } else {
    return false;
  }
  return true;
}

void install() { chip17() = Chip17State{}; }

void mode_set(const VideoMode&) { chip17().bank_register = 0x02; }

}  // namespace

extern const VideoFamily kChip17Family{"chip17",       1024,    kModes,   install, read_register,
                                       write_register, nullptr, mode_set, 1024};

}  // namespace platform
