// The Everex family: int 10h AX=7000h BX=0 answers AL=70h with the board's
// identification word in DX, its DAC in CL (1 the hi-colour DAC, else 0) and
// the memory in bits 6-7 of CH (0 256 KB, 1 512 KB, 2 1 MB, 3 2 MB or more);
// BX=4 the offset of its bank routine in DI, a far routine in the ROM that
// takes the bank in DX and puts it in sequencer register 08h (one bank for
// reads and writes); BX=5 with a colour class in CH (7: 32768 colours) and a
// DAC in DL answers CL=1 when the board shows that class with that DAC.
// AX=00F0h sets the mode in BL.
//
// IMGPC_VIDEO_VARIANT=hicolor: the hi-colour DAC with its 5-5-5 modes 71h
// (640 x 480) and 72h (800 x 600).
#include <array>

#include "platform/video/hicolor_dac.h"
#include "platform/bus/port_bus.h"
#include "platform/video/svga/svga_device.h"
#include "platform/video/video_bios.h"
#include "platform/video/video_family.h"
#include "platform/video/video_rom.h"

namespace platform {
namespace {

constexpr uint16_t kBankRoutine = 0x0200;  // offset in the ROM
constexpr uint16_t kBoardId = 0x6780;
constexpr uint8_t kHicolorDac = 1;
constexpr uint8_t kHicolorClass = 7;

struct EverexState {
  uint8_t bank_register = 0;
  bool hicolor = false;
};

EverexState& everex() { return svga_state<EverexState>(); }

constexpr std::array<VideoMode, 4> kModes = {packed8_mode(0x14, 640, 400), packed8_mode(0x30, 640, 480),
                                             packed8_mode(0x31, 800, 600), packed8_mode(0x32, 1024, 768)};
constexpr std::array<VideoMode, 2> kHicolorModes = {direct15_mode(0x71, 640, 480), direct15_mode(0x72, 800, 600)};

uint8_t memory_code() {
  uint32_t kb = vga_memory_kb();
  return kb >= 2048 ? 3 : kb >= 1024 ? 2 : kb >= 512 ? 1 : 0;
}

bool read_register(VgaRegisterFile file, uint8_t index, uint8_t& value) {
  if (file != VgaRegisterFile::kSequencer || index != 0x08) return false;
  value = everex().bank_register;
  return true;
}

bool write_register(VgaRegisterFile file, uint8_t index, uint8_t value) {
  if (file != VgaRegisterFile::kSequencer || index != 0x08) return false;
  everex().bank_register = value;
  svga_select_bank(value & 0x1F);
  return true;
}

void bank_routine(Registers& r) { port_out16(0x3C4, static_cast<uint16_t>((r.dx & 0xFF) << 8 | 0x08)); }

bool bios(Registers& r) {
  if (r.ax == 0x00F0) {
    video_bios_set_mode(reg_low(r.bx), false);
    return true;
  }
  if (r.ax != 0x7000) return false;
  switch (r.bx) {
    case 0:
      r.dx = kBoardId;
      set_reg_high(r.cx, static_cast<uint8_t>(memory_code() << 6));
      set_reg_low(r.cx, everex().hicolor ? kHicolorDac : 0);
      break;
    case 4: r.di = kBankRoutine; break;
    case 5: {
      bool shown = everex().hicolor && reg_high(r.cx) == kHicolorClass && reg_low(r.dx) == kHicolorDac;
      set_reg_low(r.cx, shown ? 1 : 0);
      break;
    }
    default: return false;
  }
  set_reg_low(r.ax, 0x70);
  return true;
}

void install() {
  everex() = EverexState{};
  everex().hicolor = svga_variant("hicolor");
  if (everex().hicolor) hicolor_dac_install(kHicolorModes);
  far_entry_register(kVideoRomSegment, kBankRoutine, bank_routine);
}

void mode_set(const VideoMode&) { everex().bank_register = 0; }

}  // namespace

extern const VideoFamily kEverexFamily{"everex",       1024, kModes,   install, read_register,
                                       write_register, bios, mode_set, 2048};

}  // namespace platform
