// The Genoa family: the signature bytes 77h, board, 99h, board at the ROM
// offset the byte at C000:0037 gives, a two-bit CRTC register 2Eh, and the
// bank in sequencer register 06h: the write bank in bits 0-2, the read bank
// in bits 3-5 (so 512 KB at most).
#include <array>
#include <string>
#include <string_view>

#include "platform/video/svga/svga_device.h"
#include "platform/video/video_family.h"
#include "platform/video/video_rom.h"

namespace platform {
namespace {

constexpr uint16_t kSignatureOffset = 0x0050;

struct GenoaState {
  uint8_t crtc_2e = 0;
  uint8_t bank = 0x40;  // sequencer 06h
};

GenoaState& genoa() { return svga_state<GenoaState>(); }

constexpr std::array<VideoMode, 5> kModes = {packed8_mode(0x5B, 640, 350), packed8_mode(0x5C, 640, 480),
                                             packed8_mode(0x5D, 720, 512), packed8_mode(0x5E, 800, 600),
                                             packed8_mode(0x7E, 640, 400)};

bool read_register(VgaRegisterFile file, uint8_t index, uint8_t& value) {
  if (file == VgaRegisterFile::kCrtc && index == 0x2E) value = genoa().crtc_2e;
  else if (file == VgaRegisterFile::kSequencer && index == 0x06) value = genoa().bank;
  else return false;
  return true;
}

bool write_register(VgaRegisterFile file, uint8_t index, uint8_t value) {
  if (file == VgaRegisterFile::kCrtc && index == 0x2E) {
    genoa().crtc_2e = value & 0x03;
  } else if (file == VgaRegisterFile::kSequencer && index == 0x06) {
    genoa().bank = value;
    svga_select_split_banks(value, 3);
  } else {
    return false;
  }
  return true;
}

void install() {
  genoa() = GenoaState{};
  video_rom_write(0x0037, std::string(1, static_cast<char>(kSignatureOffset)));
  video_rom_write(kSignatureOffset, std::string_view("\x77\x00\x99\x22", 4));
}

void mode_set(const VideoMode&) { genoa().bank = 0x40; }

}  // namespace

extern const VideoFamily kGenoaFamily{"genoa",        512,     kModes,   install, read_register,
                                      write_register, nullptr, mode_set, 512};

}  // namespace platform
