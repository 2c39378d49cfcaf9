// The Chips and Technologies family: the set-up control port 46E8h (bit 4
// puts the chip in set-up mode, where port 104h reads A5h and port 103h
// enables the extension registers with bit 7), the extension registers at
// 3D6h (index) and 3D7h (data) with the bank in register 10h in 16 KB units
// (one bank for reads and writes), and int 10h AX=5F00h, which answers
// AL=5Fh with the memory in BH (0 256 KB, 1 512 KB, 2 1 MB or more).
#include <array>

#include "platform/bus/port_bus.h"
#include "platform/video/svga/svga_device.h"
#include "platform/video/video_family.h"

namespace platform {
namespace {

constexpr uint16_t kSetupControl = 0x46E8;
constexpr uint16_t kExtensionEnable = 0x103;
constexpr uint16_t kSetupIdentification = 0x104;
constexpr uint16_t kExtensionIndex = 0x3D6;

struct ChipsTechState {
  bool setup = false;
  uint8_t extension_enable = 0x80;
  uint8_t index = 0;
  uint8_t bank = 0;  // extension register 10h
};

ChipsTechState& chips() { return svga_state<ChipsTechState>(); }

constexpr std::array<VideoMode, 4> kModes = {packed8_mode(0x78, 640, 400), packed8_mode(0x79, 640, 480),
                                             packed8_mode(0x7A, 640, 480), packed8_mode(0x7B, 800, 600)};

uint8_t setup_in(uint16_t port) {
  const ChipsTechState& c = chips();
  if (!c.setup) return 0xFF;
  if (port == kExtensionEnable) return c.extension_enable;
  if (port == kSetupIdentification) return 0xA5;
  return 0xFF;
}

void setup_out(uint16_t port, uint8_t value) {
  ChipsTechState& c = chips();
  if (port == kSetupControl) c.setup = (value & 0x10) != 0;
  else if (port == kExtensionEnable && c.setup) c.extension_enable = value;
}

bool extensions_enabled() { return (chips().extension_enable & 0x80) != 0; }

uint8_t extension_in(uint16_t port) {
  const ChipsTechState& c = chips();
  if (port == kExtensionIndex) return c.index;
  return extensions_enabled() && c.index == 0x10 ? c.bank : 0xFF;
}

void extension_out(uint16_t port, uint8_t value) {
  ChipsTechState& c = chips();
  if (port == kExtensionIndex) {
    c.index = value;
  } else if (extensions_enabled() && c.index == 0x10) {
    c.bank = value;
    svga_select_bank(value, 16);
  }
}

bool bios(Registers& r) {
  if (r.ax != 0x5F00) return false;
  uint32_t kb = vga_memory_kb();
  set_reg_low(r.ax, 0x5F);
  set_reg_high(r.bx, kb >= 1024 ? 2 : kb >= 512 ? 1 : 0);
  return true;
}

void install() {
  chips() = ChipsTechState{};
  port_claim(kSetupControl, kSetupControl, setup_in, setup_out);
  port_claim(kExtensionEnable, kSetupIdentification, setup_in, setup_out);
  port_claim(kExtensionIndex, kExtensionIndex + 1, extension_in, extension_out);
}

void mode_set(const VideoMode&) { chips().bank = 0; }

}  // namespace

extern const VideoFamily kChipsTechFamily{"chipstech", 1024, kModes, install, nullptr, nullptr, bios, mode_set, 4096};

}  // namespace platform
