// The Trident family: the TRIDENT text in its ROM, the chip version in
// sequencer register 0Bh, the memory size in CRTC register 1Fh, and the bank
// in sequencer register 0Eh, whose bit 1 is inverted (one bank for reads and
// writes). Reading 0Bh switches the chip to its new register set, writing
// it to the old one; 0Eh is the bank register only in the new set.
//
// Bit 3 of the old set's 0Eh reads 1 on a board with the hi-colour DAC.
//
// IMGPC_VIDEO_REVISION is the chip version (default 3).
// IMGPC_VIDEO_VARIANT=hicolor: the hi-colour DAC with its 5-5-5 modes 74h
// (640 x 480) and 76h (800 x 600).
#include <algorithm>
#include <array>

#include "platform/video/hicolor_dac.h"
#include "platform/video/svga/svga_device.h"
#include "platform/video/video_family.h"
#include "platform/video/video_rom.h"

namespace platform {
namespace {

struct TridentState {
  uint8_t version = 3;
  bool new_registers = true;
  uint8_t bank_register = 0x02;  // bank 0
  uint8_t old_mode_control = 0;  // 0Eh of the old set
  bool hicolor = false;
};

TridentState& trident() { return svga_state<TridentState>(); }

constexpr std::array<VideoMode, 4> kModes = {packed8_mode(0x5C, 640, 400), packed8_mode(0x5D, 640, 480),
                                             packed8_mode(0x5E, 800, 600), packed8_mode(0x62, 1024, 768)};
constexpr std::array<VideoMode, 2> kHicolorModes = {direct15_mode(0x74, 640, 480), direct15_mode(0x76, 800, 600)};
constexpr uint8_t kHicolorStrap = 0x08;

// CRTC 1Fh bits 0-1: memory in 256 KB units, less one.
uint8_t memory_code() { return static_cast<uint8_t>(std::clamp<uint32_t>(vga_memory_kb() / 256, 1, 4) - 1); }

void set_bank_register(uint8_t value) {
  trident().bank_register = value;
  uint32_t bank = (value ^ 0x02) & 0x0F;
  svga_select_bank(bank);
}

bool read_register(VgaRegisterFile file, uint8_t index, uint8_t& value) {
  TridentState& t = trident();
  if (file == VgaRegisterFile::kCrtc && index == 0x1F) {
    value = memory_code();
    return true;
  }
  if (file != VgaRegisterFile::kSequencer) return false;
  if (index == 0x0B) {
    t.new_registers = true;
    value = t.version;
  } else if (index == 0x0E) {
    uint8_t old_set = static_cast<uint8_t>(t.old_mode_control | (t.hicolor ? kHicolorStrap : 0));
    value = t.new_registers ? t.bank_register : old_set;
  } else {
    return false;
  }
  return true;
}

bool write_register(VgaRegisterFile file, uint8_t index, uint8_t value) {
  TridentState& t = trident();
  if (file == VgaRegisterFile::kCrtc) return index == 0x1F;  // read-only
  if (file != VgaRegisterFile::kSequencer) return false;
  if (index == 0x0B) {
    t.new_registers = false;
  } else if (index == 0x0E) {
    if (t.new_registers) set_bank_register(value);
    else t.old_mode_control = value;
  } else {
    return false;
  }
  return true;
}

void install() {
  trident() = TridentState{};
  trident().version = static_cast<uint8_t>(svga_revision(3, 1, 15));
  trident().hicolor = svga_variant("hicolor");
  if (trident().hicolor) hicolor_dac_install(kHicolorModes);
  video_rom_write(0x0060, "TRIDENT stand-in video BIOS");
}

void mode_set(const VideoMode&) {
  trident().new_registers = true;
  trident().bank_register = 0x02;
}

}  // namespace

extern const VideoFamily kTridentFamily{"trident",      1024,    kModes,   install, read_register,
                                        write_register, nullptr, mode_set, 1024};

}  // namespace platform
