/*
 * Searches the slots for an XGA and remembers its I/O base. Each slot's POS bytes are read while
 * the slot is in set-up state, then checked for an XGA identification and a plausible register
 * answer. The first adapter that passes ends the search, after a short write through its aperture.
 * Bank selection uses the remembered base, so it has meaning only after a successful test.
 */
#include "display/svga/xga_detect.h"

#include <array>
#include <optional>

#include "display/svga/vga_detect.h"
#include "display/vga/vga_ports.h"
#include "platform/bus/address_space.h"
#include "platform/bus/interrupts.h"
#include "platform/bus/port_bus.h"

namespace {

constexpr uint16_t kSlots = 10;
constexpr uint16_t kSystemBoardSetup = 0x94;

uint16_t xga_io_base = 0;  // of the adapter the test found

// Int 15h is called only when its vector, read through DOS, has a non-zero segment. Carry or a
// base of FFFFh then means no POS.
std::optional<uint16_t> pos_base() {
  platform::Registers v;
  v.ax = 0x3515;
  platform::interrupt_call(0x21, v);
  if (v.es == 0) return std::nullopt;
  platform::Registers r = platform::interrupt_call_with(0x15, 0xC400, 0, 0, 0xFFFF);
  if (r.carry || r.dx == 0xFFFF) return std::nullopt;
  return r.dx;
}

struct SlotPos {
  uint16_t identification;
  std::array<uint8_t, 4> bytes;  // POS bytes 2-5
};

// Slot 0 is opened and closed through port 94h, the others through int 15h. The slot must be
// closed again before the caller goes on to the adapter's own registers.
SlotPos read_slot(uint16_t base, uint16_t slot) {
  if (slot == 0) vga_port_write(kSystemBoardSetup, 0xDF);
  else platform::interrupt_call_with(0x15, 0xC401, slot);
  SlotPos pos{platform::port_in16(base), {}};
  for (uint16_t i = 0; i < pos.bytes.size(); ++i) pos.bytes[i] = vga_port_read(static_cast<uint16_t>(base + 2 + i));
  if (slot == 0) vga_port_write(kSystemBoardSetup, 0xFF);
  else platform::interrupt_call_with(0x15, 0xC402, slot);
  return pos;
}

// An XGA answers its index register 52h with a low nibble neither 0 nor 0Fh.
std::optional<uint16_t> xga_io_of(const SlotPos& pos) {
  if (pos.identification < 0x8FD8 || pos.identification > 0x8FDB) return std::nullopt;
  // Bits 1 to 3 of the first POS byte number the adapter: 0Ch gives 2100h + 0Ch * 8 = 2160h.
  uint16_t io = static_cast<uint16_t>(0x2100 + (pos.bytes[0] & 0x0E) * 8);
  vga_port_write(static_cast<uint16_t>(io + 0x0A), 0x52);
  uint8_t nibble = vga_port_read(static_cast<uint16_t>(io + 0x0B)) & 0x0F;
  if (nibble == 0 || nibble == 0x0F) return std::nullopt;
  return io;
}

void touch_aperture(uint16_t io) {
  // Read first, since the writes below change this register and the old state decides whether VGA
  // mode is restored.
  bool vga_mode = (vga_port_read(io) & 1) != 0;
  vga_port_write(static_cast<uint16_t>(io + 4), 0);
  vga_port_write(io, 4);
  vga_port_write(static_cast<uint16_t>(io + 1), 1);
  // The word puts index 64h in the low byte and its value in the high one: 0 now, FFh once the
  // aperture has been written.
  platform::port_out16(static_cast<uint16_t>(io + 0x0A), 0x0064);
  vga_xga_select_bank(0x0C);
  platform::address_poke(0xA000, 0, 0x0C);
  platform::address_poke(0xA000, 1, 0xA5);
  vga_xga_select_bank(0);
  platform::port_out16(static_cast<uint16_t>(io + 0x0A), 0xFF64);
  if (vga_mode) {
    vga_port_write(io, 1);
    vga_port_write(0x3C3, 1);
  }
}

}  // namespace

void vga_xga_select_bank(uint8_t bank) { vga_port_write(static_cast<uint16_t>(xga_io_base + 8), bank); }

uint16_t vga_detect_xga() {
  std::optional<uint16_t> base = pos_base();
  if (!base) return 0;
  for (uint16_t slot = 0; slot < kSlots; ++slot) {
    if (std::optional<uint16_t> io = xga_io_of(read_slot(*base, slot))) {
      // Must be stored before touch_aperture, which selects banks through it.
      xga_io_base = *io;
      touch_aperture(*io);
      return SVGA_CHIP_XGA;
    }
  }
  return 0;
}
