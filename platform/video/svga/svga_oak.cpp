// The Oak family: the OAK TECH text at C000:0118, and its extension registers
// at port 3DEh (index) and 3DFh (data): register 0Dh with bit 7 set, and the
// bank in register 11h, the write bank in the low nibble, the read bank in
// the high one.
#include <array>

#include "platform/bus/port_bus.h"
#include "platform/video/svga/svga_device.h"
#include "platform/video/video_family.h"
#include "platform/video/video_rom.h"

namespace platform {
namespace {

constexpr uint16_t kExtensionIndex = 0x3DE;

struct OakState {
  uint8_t index = 0;
  uint8_t bank = 0;  // register 11h
};

OakState& oak() { return svga_state<OakState>(); }

constexpr std::array<VideoMode, 2> kModes = {packed8_mode(0x53, 640, 480), packed8_mode(0x54, 800, 600)};

uint8_t extension_in(uint16_t port) {
  const OakState& o = oak();
  if (port == kExtensionIndex) return o.index;
  if (o.index == 0x0D) return 0x80;
  if (o.index == 0x11) return o.bank;
  return 0xFF;
}

void extension_out(uint16_t port, uint8_t value) {
  OakState& o = oak();
  if (port == kExtensionIndex) {
    o.index = value;
  } else if (o.index == 0x11) {
    o.bank = value;
    svga_select_split_banks(value, 4);
  }
}

void install() {
  oak() = OakState{};
  video_rom_write(0x0118, "OAK TECH stand-in video BIOS");
  port_claim(kExtensionIndex, kExtensionIndex + 1, extension_in, extension_out);
}

void mode_set(const VideoMode&) { oak().bank = 0; }

}  // namespace

extern const VideoFamily kOakFamily{"oak", 1024, kModes, install, nullptr, nullptr, nullptr, mode_set, 1024};

}  // namespace platform
