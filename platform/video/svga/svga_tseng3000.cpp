// The Tseng 3000: the Tseng text in its ROM, no CRTC register 33h, and the
// segment select at port 3CDh: write bank in bits 0-2, read bank in bits 3-5,
// so 512 KB at most.
#include <array>

#include "platform/bus/port_bus.h"
#include "platform/video/svga/svga_device.h"
#include "platform/video/video_family.h"
#include "platform/video/video_rom.h"

namespace platform {
namespace {

constexpr uint16_t kSegmentSelect = 0x3CD;

uint8_t& segment_select() {
  static uint8_t value = 0;
  return value;
}

constexpr std::array<VideoMode, 6> kModes = {packed8_mode(0x2D, 640, 350),  packed8_mode(0x2E, 640, 480),
                                             packed8_mode(0x2F, 720, 512),  packed8_mode(0x30, 800, 600),
                                             packed8_mode(0x31, 1024, 768), packed8_mode(0x38, 1024, 768)};

uint8_t select_in(uint16_t) { return segment_select(); }

void select_out(uint16_t, uint8_t value) {
  segment_select() = value;
  svga_select_split_banks(value, 3);
}

void install() {
  segment_select() = 0;
  video_rom_write(0x0076, "Tseng 3000 stand-in video BIOS");
  port_claim(kSegmentSelect, kSegmentSelect, select_in, select_out);
}

void mode_set(const VideoMode&) { segment_select() = 0; }

}  // namespace

extern const VideoFamily kTseng3000Family{"tseng3000", 512, kModes, install, nullptr, nullptr, nullptr, mode_set, 512};

}  // namespace platform
