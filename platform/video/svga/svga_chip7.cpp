// Chip 7 of the graphics-controller register protocol: register 0Fh reads
// back what was written, and the bank's bit 0 is bit 5 of the miscellaneous
// output, its bits 1-2 bits 0-1 of port 3D0h (one bank for reads and writes,
// so 512 KB at most).
#include <array>

#include "platform/bus/port_bus.h"
#include "platform/video/svga/svga_device.h"
#include "platform/video/video_family.h"

namespace platform {
namespace {

constexpr uint16_t kBankPort = 0x3D0;

struct Chip7State {
  uint8_t identification = 0;  // graphics-controller 0Fh
  uint8_t bank_port = 0;
};

Chip7State& chip7() { return svga_state<Chip7State>(); }

constexpr std::array<VideoMode, 4> kModes = {packed8_mode(0x60, 640, 400), packed8_mode(0x61, 640, 480),
                                             packed8_mode(0x62, 800, 600), packed8_mode(0x63, 1024, 768)};

void show_bank(uint8_t misc_output) {
  uint32_t bank = (chip7().bank_port & 3u) << 1 | (misc_output >> 5 & 1u);
  svga_select_bank(bank);
}

uint8_t bank_in(uint16_t) { return chip7().bank_port; }

void bank_out(uint16_t, uint8_t value) {
  chip7().bank_port = value;
  show_bank(vga().misc_output);
}

bool read_register(VgaRegisterFile file, uint8_t index, uint8_t& value) {
  if (file != VgaRegisterFile::kGraphics || index != 0x0F) return false;
  value = chip7().identification;
  return true;
}

bool write_register(VgaRegisterFile file, uint8_t index, uint8_t value) {
  if (file == VgaRegisterFile::kMisc) {
    show_bank(value);
    return false;  // the base VGA keeps the register
  }
  if (file != VgaRegisterFile::kGraphics || index != 0x0F) return false;
  chip7().identification = value;
  return true;
}

void install() {
  chip7() = Chip7State{};
  port_claim(kBankPort, kBankPort, bank_in, bank_out);
}

// Every mode starts at bank 0.
void mode_set(const VideoMode&) {
  chip7().bank_port &= 0xFC;
  vga().misc_output &= static_cast<uint8_t>(~0x20);
}

}  // namespace

extern const VideoFamily kChip7Family{"chip7",        512,     kModes,   install, read_register,
                                      write_register, nullptr, mode_set, 512};

}  // namespace platform
