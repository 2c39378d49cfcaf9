// The ATI family: the signature text and the extended register port in its
// ROM, extended register BBh with bit 5 set, and the bank in bits 1-4 of
// extended register B2h (one bank for reads and writes). Extended register
// B0h reads 08h; A7h has bit 1 set on a board with the hi-colour DAC.
//
// IMGPC_VIDEO_REVISION is the revision digit at C000:0043 (default 3).
// IMGPC_VIDEO_VARIANT words: everex-bios, the BIOS also answers int 10h
// AX=7000h as an Everex BIOS does; hicolor, the hi-colour DAC with its 5-5-5
// modes 72h (640 x 480) and 73h (800 x 600).
#include <array>
#include <string>

#include "platform/video/hicolor_dac.h"
#include "platform/bus/port_bus.h"
#include "platform/video/svga/svga_device.h"
#include "platform/video/video_family.h"
#include "platform/video/video_rom.h"

namespace platform {
namespace {

constexpr uint16_t kExtendedPort = 0x01CE;  // index; data at + 1

struct AtiState {
  uint8_t index = 0;
  uint8_t bank_register = 0;
  bool everex_bios = false;
  bool hicolor = false;
};

AtiState& ati() { return svga_state<AtiState>(); }

constexpr std::array<VideoMode, 4> kModes = {packed8_mode(0x61, 640, 400), packed8_mode(0x62, 640, 480),
                                             packed8_mode(0x63, 800, 600), packed8_mode(0x64, 1024, 768)};
constexpr std::array<VideoMode, 2> kHicolorModes = {direct15_mode(0x72, 640, 480), direct15_mode(0x73, 800, 600)};

uint8_t extended_in(uint16_t port) {
  if (port == kExtendedPort) return ati().index;
  switch (ati().index) {
    case 0xA7: return ati().hicolor ? 0x02 : 0x00;
    case 0xB0: return 0x08;
    case 0xB2: return ati().bank_register;
    case 0xBB: return 0x20;
    default: return 0xFF;
  }
}

void set_bank_register(uint8_t value) {
  ati().bank_register = value;
  uint32_t bank = value >> 1 & 0x0F;
  svga_select_bank(bank);
}

void extended_out(uint16_t port, uint8_t value) {
  if (port == kExtendedPort) ati().index = value;
  else if (ati().index == 0xB2) set_bank_register(value);
}

void install() {
  ati() = AtiState{};
  ati().everex_bios = svga_variant("everex-bios");
  ati().hicolor = svga_variant("hicolor");
  if (ati().hicolor) hicolor_dac_install(kHicolorModes);
  int revision = svga_revision(3, 0, 9);
  video_rom_write(0x10, std::string{static_cast<char>(kExtendedPort & 0xFF), static_cast<char>(kExtendedPort >> 8)});
  video_rom_write(0x31, "761295520");
  video_rom_write(0x40, "31");
  video_rom_write(0x43, std::string(1, static_cast<char>('0' + revision)));
  port_claim(kExtendedPort, kExtendedPort + 1, extended_in, extended_out);
}

// The other vendor's identification call, on a board that answers it too.
bool bios(Registers& r) {
  if (!ati().everex_bios || r.ax != 0x7000 || r.bx != 0) return false;
  set_reg_low(r.ax, 0x70);
  set_reg_high(r.cx, 0x40);
  return true;
}

void mode_set(const VideoMode&) { ati().bank_register = 0; }

}  // namespace

extern const VideoFamily kAtiFamily{"ati", 1024, kModes, install, nullptr, nullptr, bios, mode_set, 1024};

}  // namespace platform
