// The Video7 family: its extended BIOS (int 10h AX=6F00h identifies it, 6F05h
// sets its modes, 6F07h reports memory in 256 KB units), sequencer register
// 06h that unlocks the extended sequencer registers (EAh unlocks, anything
// else locks; it reads 1 while unlocked), and the bank spread over three
// registers: bit 0 in sequencer F9h, bit 1 in bit 5 of the miscellaneous
// output, bits 2-3 in sequencer F6h (bits 0-1 for writes, 2-3 for reads).
#include <array>

#include "platform/video/svga/svga_device.h"
#include "platform/video/video_bios.h"
#include "platform/video/video_family.h"

namespace platform {
namespace {

struct Video7State {
  bool unlocked = false;
  uint8_t f6 = 0, f9 = 0;
};

Video7State& video7() { return svga_state<Video7State>(); }

constexpr std::array<VideoMode, 4> kModes = {packed8_mode(0x66, 640, 400), packed8_mode(0x67, 640, 480),
                                             packed8_mode(0x68, 720, 540), packed8_mode(0x69, 800, 600)};

void show_banks(uint8_t misc_output) {
  const Video7State& v = video7();
  uint32_t low = (misc_output >> 5 & 1) << 1 | (v.f9 & 1);
  svga_select_banks((v.f6 >> 2 & 3) << 2 | low, (v.f6 & 3) << 2 | low);
}

bool read_register(VgaRegisterFile file, uint8_t index, uint8_t& value) {
  const Video7State& v = video7();
  if (file != VgaRegisterFile::kSequencer) return false;
  if (index == 0x06) value = v.unlocked ? 1 : 0;
  else if (index == 0xF6 && v.unlocked) value = v.f6;
  else if (index == 0xF9 && v.unlocked) value = v.f9;
  else return false;
  return true;
}

bool write_register(VgaRegisterFile file, uint8_t index, uint8_t value) {
  Video7State& v = video7();
  if (file == VgaRegisterFile::kMisc) {
    show_banks(value);
    return false;  // the base VGA keeps the register
  }
  if (file != VgaRegisterFile::kSequencer) return false;
  if (index == 0x06) v.unlocked = value == 0xEA;
  else if (index == 0xF6 && v.unlocked) v.f6 = value;
  else if (index == 0xF9 && v.unlocked) v.f9 = value;
  else return index == 0xF6 || index == 0xF9;  // locked: dropped
  show_banks(vga().misc_output);
  return true;
}

bool bios(Registers& r) {
  switch (r.ax) {
    case 0x6F00: r.bx = 0x5637; return true;  // "V7"
    case 0x6F05: video_bios_set_mode(reg_low(r.bx), false); return true;
    case 0x6F07: set_reg_high(r.ax, static_cast<uint8_t>(vga_memory_kb() / 256 & 0x7F)); return true;
    default: return false;
  }
}

void install() { video7() = Video7State{}; }

// Every mode starts at bank 0.
void mode_set(const VideoMode&) {
  video7().f6 &= 0xF0;
  video7().f9 = 0;
  vga().misc_output &= static_cast<uint8_t>(~0x20);
}

}  // namespace

extern const VideoFamily kVideo7Family{"video7",       1024, kModes,   install, read_register,
                                       write_register, bios, mode_set, 1024};

}  // namespace platform
