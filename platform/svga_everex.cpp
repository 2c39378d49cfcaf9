// The Everex family: int 10h AX=7000h BX=0 answers AL=70h with the memory in
// bits 6-7 of CH (0 256 KB, 1 512 KB, 2 1 MB, 3 2 MB or more) and BX=4 the
// offset of its bank routine in DI, a far routine in the ROM that takes the
// bank in DX and puts it in sequencer register 08h (one bank for reads and
// writes); AX=00F0h sets the mode in BL.
#include <array>

#include "platform/port_bus.h"
#include "platform/svga_device.h"
#include "platform/video_bios.h"
#include "platform/video_family.h"
#include "platform/video_rom.h"

namespace platform {
namespace {

constexpr uint16_t kBankRoutine = 0x0200;  // offset in the ROM

uint8_t& bank_register() {
  static uint8_t value = 0;
  return value;
}

constexpr std::array<VideoMode, 4> kModes = {svga_mode(0x14, 640, 400), svga_mode(0x30, 640, 480),
                                             svga_mode(0x31, 800, 600), svga_mode(0x32, 1024, 768)};

uint8_t memory_code() {
  uint32_t kb = svga_memory_kb();
  return kb >= 2048 ? 3 : kb >= 1024 ? 2 : kb >= 512 ? 1 : 0;
}

bool read_register(VgaRegisterFile file, uint8_t index, uint8_t& value) {
  if (file != VgaRegisterFile::kSequencer || index != 0x08) return false;
  value = bank_register();
  return true;
}

bool write_register(VgaRegisterFile file, uint8_t index, uint8_t value) {
  if (file != VgaRegisterFile::kSequencer || index != 0x08) return false;
  bank_register() = value;
  svga_select_banks(value & 0x1F, value & 0x1F);
  return true;
}

void bank_routine(Registers& r) { port_out16(0x3C4, static_cast<uint16_t>((r.dx & 0xFF) << 8 | 0x08)); }

bool bios(Registers& r) {
  if (r.ax == 0x00F0) {
    video_bios_set_mode(reg_low(r.bx), false);
    return true;
  }
  if (r.ax != 0x7000) return false;
  if (r.bx == 0) {
    set_reg_low(r.ax, 0x70);
    set_reg_high(r.cx, static_cast<uint8_t>(memory_code() << 6));
    return true;
  }
  if (r.bx == 4) {
    set_reg_low(r.ax, 0x70);
    r.di = kBankRoutine;
    return true;
  }
  return false;
}

void install() {
  bank_register() = 0;
  far_entry_register(kVideoRomSegment, kBankRoutine, bank_routine);
}

void mode_set(const VideoMode&) { bank_register() = 0; }

}  // namespace

extern const VideoFamily kEverexFamily{"everex", 1024, kModes, install, read_register, write_register, bios, mode_set};

}  // namespace platform
