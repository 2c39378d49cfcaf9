// An XGA adapter in slot 1 beside the VGA, found through the POS services of
// int 15h (AX=C400h: the POS register base in DX; C401h/C402h: a slot into
// and out of set-up mode; port 94h does that for the system board, slot 0).
// In set-up mode the POS registers give the adapter's identification word
// and its POS bytes; POS byte 2 places its I/O registers at 2100h + 10h x
// instance. Those are the operating mode (+0), aperture control (+1),
// interrupt enable (+4), aperture index (+8: the 64 KB bank the A000h window
// shows) and an index/data pair (+0Ah/+0Bh) whose register 52h reads 0Ah.
#include <array>

#include "platform/bus/port_bus.h"
#include "platform/video/svga/svga_device.h"
#include "platform/video/video_family.h"

namespace platform {
namespace {

constexpr uint16_t kPosBase = 0x0100;
constexpr uint16_t kSystemBoardSetup = 0x94;
constexpr uint16_t kSlot = 1;
constexpr uint16_t kIdentification = 0x8FDB;
constexpr uint8_t kPos2 = 0x0D;  // instance 6, enabled
constexpr uint16_t kIoBase = 0x2100 + (kPos2 & 0x0E) * 8;

struct XgaState {
  int setup_slot = -1;  // the slot in set-up mode, or none
  std::array<uint8_t, 16> io{};
  std::array<uint8_t, 256> indexed{};
};

XgaState& xga() { return svga_state<XgaState>(); }

uint8_t pos_in(uint16_t port) {
  if (xga().setup_slot != kSlot) return 0xFF;
  switch (port - kPosBase) {
    case 0: return kIdentification & 0xFF;
    case 1: return kIdentification >> 8;
    case 2: return kPos2;
    default: return 0x00;
  }
}

void pos_out(uint16_t, uint8_t) {}

void system_board_out(uint16_t, uint8_t value) {
  if (value == 0xDF) xga().setup_slot = 0;
  else if (value == 0xFF && xga().setup_slot == 0) xga().setup_slot = -1;
}

uint8_t system_board_in(uint16_t) { return 0xFF; }

uint8_t io_in(uint16_t port) {
  const XgaState& x = xga();
  uint16_t reg = port - kIoBase;
  if (reg == 0x0B) return x.io[0x0A] == 0x52 ? 0x0A : x.indexed[x.io[0x0A]];
  return x.io[reg];
}

void io_out(uint16_t port, uint8_t value) {
  XgaState& x = xga();
  uint16_t reg = port - kIoBase;
  if (reg == 0x0B) {
    x.indexed[x.io[0x0A]] = value;
    return;
  }
  x.io[reg] = value;
  if (reg == 0x08) svga_select_bank(value);
}

bool pos_services(Registers& r) {
  switch (r.ax) {
    case 0xC400: r.dx = kPosBase; break;
    case 0xC401: xga().setup_slot = r.bx; break;
    case 0xC402:
      if (xga().setup_slot == r.bx) xga().setup_slot = -1;
      break;
    default: return false;
  }
  r.carry = false;
  return true;
}

void install() {
  xga() = XgaState{};
  xga().io[0] = 0x01;  // VGA mode
  interrupt_set_vector(0x15, 0xF000, 0xF859);
  interrupt_hook(0x15, pos_services);
  port_claim(kSystemBoardSetup, kSystemBoardSetup, system_board_in, system_board_out);
  port_claim(kPosBase, kPosBase + 7, pos_in, pos_out);
  port_claim(kIoBase, kIoBase + 0x0F, io_in, io_out);
}

}  // namespace

extern const VideoFamily kXgaFamily{"xga", 1024, {}, install, nullptr, nullptr, nullptr, nullptr};

}  // namespace platform
