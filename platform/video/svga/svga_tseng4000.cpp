// The Tseng 4000: the Tseng text in its ROM, a writable CRTC register 33h,
// the memory configuration in CRTC register 37h, and the segment select at
// port 3CDh: write bank in the low nibble, read bank in the high one.
//
// IMGPC_VIDEO_VARIANT words: sierra, a Sierra hi-colour DAC, which int 10h
// AX=10F1h reports with BL=1 and AX=10F0h switches on in the 5-5-5 variant of
// mode BL (2Eh 640 x 480, 30h 800 x 600), answering AH=0 when the mode took;
// genoa-16m, the Genoa board built on this chip, whose ROM holds "16M" at
// 01D3h and "Genoa" at 01DFh.
#include <array>

#include "platform/bus/port_bus.h"
#include "platform/video/svga/svga_device.h"
#include "platform/video/video_bios.h"
#include "platform/video/video_family.h"
#include "platform/video/video_rom.h"

namespace platform {
namespace {

constexpr uint16_t kSegmentSelect = 0x3CD;

struct Tseng4000State {
  uint8_t segment_select = 0;
  uint8_t start_extension = 0;  // CRTC 33h
  bool sierra = false;
};

Tseng4000State& tseng() { return svga_state<Tseng4000State>(); }

constexpr std::array<VideoMode, 6> kModes = {packed8_mode(0x2D, 640, 350),  packed8_mode(0x2E, 640, 480),
                                             packed8_mode(0x2F, 640, 400),  packed8_mode(0x30, 800, 600),
                                             packed8_mode(0x31, 1024, 768), packed8_mode(0x38, 1024, 768)};
constexpr std::array<VideoMode, 2> kSierraModes = {direct15_mode(0x2E, 640, 480), direct15_mode(0x30, 800, 600)};

// CRTC 37h AND 0Bh: 0Bh 1 MB or more, 0Ah 512 KB, 09h less.
uint8_t memory_configuration() {
  uint32_t kb = vga_memory_kb();
  return kb >= 1024 ? 0x0B : kb >= 512 ? 0x0A : 0x09;
}

uint8_t select_in(uint16_t) { return tseng().segment_select; }

void select_out(uint16_t, uint8_t value) {
  tseng().segment_select = value;
  svga_select_split_banks(value, 4);
}

bool read_register(VgaRegisterFile file, uint8_t index, uint8_t& value) {
  if (file != VgaRegisterFile::kCrtc) return false;
  if (index == 0x33) value = tseng().start_extension;
  else if (index == 0x37) value = memory_configuration();
  else return false;
  return true;
}

bool write_register(VgaRegisterFile file, uint8_t index, uint8_t value) {
  if (file != VgaRegisterFile::kCrtc) return false;
  if (index == 0x33) tseng().start_extension = value & 0x0F;
  return index == 0x33 || index == 0x37;  // 37h is set by the board, not by programs
}

// A mode takes only when video memory holds its picture.
bool sierra_mode(Registers& r) {
  for (const VideoMode& m : kSierraModes) {
    if (m.number != reg_low(r.bx) || !video_mode_fits(m)) continue;
    video_bios_set_mode_to(m, false);
    set_reg_high(r.ax, 0x00);
    return true;
  }
  set_reg_high(r.ax, 0x01);
  return true;
}

bool bios(Registers& r) {
  if (!tseng().sierra) return false;
  if (r.ax == 0x10F0) return sierra_mode(r);
  if (r.ax != 0x10F1) return false;
  set_reg_low(r.bx, 0x01);
  return true;
}

void install() {
  tseng() = Tseng4000State{};
  tseng().sierra = svga_variant("sierra");
  video_rom_write(0x0076, "Tseng 4000 stand-in video BIOS");
  if (svga_variant("genoa-16m")) {
    video_rom_write(0x01D3, "16M");
    video_rom_write(0x01DF, "Genoa");
  }
  port_claim(kSegmentSelect, kSegmentSelect, select_in, select_out);
}

void mode_set(const VideoMode&) { tseng().segment_select = 0; }

}  // namespace

extern const VideoFamily kTseng4000Family{"tseng4000",    1024, kModes,   install, read_register,
                                          write_register, bios, mode_set, 1024};

}  // namespace platform
