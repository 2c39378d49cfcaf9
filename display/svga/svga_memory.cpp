#include "display/svga/svga_memory.h"

#include <array>
#include <cstddef>

#include "display/svga/svga_mode_table.h"
#include "display/vga/vga_ports.h"
#include "platform/bus/address_space.h"

namespace {

constexpr uint16_t kWindow = 0xA000;
constexpr uint16_t kBanks = SVGA_MEMORY_PROBE_KB / 64;
// Each bank's last word: clear of the text cells at the start of memory.
constexpr uint16_t kProbeOffset = 0xFFFE;
constexpr uint8_t kMemoryMap = 0x06;  // graphics controller

uint16_t marker(uint16_t bank) { return static_cast<uint16_t>(0x5A00 + bank); }

// Banks written so far that the memory shows apart; the words they held
// before are in saved.
uint16_t count_banks(BankSwitchFn bank_switch, std::array<uint16_t, kBanks>& saved) {
  for (uint16_t bank = 0; bank < kBanks; ++bank) {
    bank_switch(bank);
    saved[bank] = platform::address_peek16(kWindow, kProbeOffset);
    platform::address_poke16(kWindow, kProbeOffset, marker(bank));
    if (bank == 0) continue;
    bank_switch(0);
    if (platform::address_peek16(kWindow, kProbeOffset) != marker(0)) return bank;
  }
  return kBanks;
}

}  // namespace

uint16_t svga_memory_kb(uint16_t chip) {
  const BankSwitchFn bank_switch = svga_chip_bank_routine(chip);
  if (bank_switch == nullptr) return 0;
  // The window at A000h, 64 KB, whatever mode is on (a text mode maps B800h).
  const uint8_t memory_map = vga_read_indexed(VGA_GRAPHICS, kMemoryMap);
  vga_write_indexed(VGA_GRAPHICS, kMemoryMap, static_cast<uint8_t>((memory_map & 0xF3) | 0x04));
  std::array<uint16_t, kBanks> saved{};
  const uint16_t banks = count_banks(bank_switch, saved);
  // Last written first: a bank that showed another's memory puts back what
  // that one held before, and that one then puts back its own.
  for (int bank = banks < kBanks ? banks : kBanks - 1; bank >= 0; --bank) {
    bank_switch(static_cast<uint16_t>(bank));
    platform::address_poke16(kWindow, kProbeOffset, saved[static_cast<std::size_t>(bank)]);
  }
  bank_switch(0);
  vga_write_indexed(VGA_GRAPHICS, kMemoryMap, memory_map);
  return static_cast<uint16_t>(banks * 64);
}

bool svga_picture_fits(uint16_t chip, uint32_t bytes) { return bytes <= uint32_t{svga_memory_kb(chip)} * 1024; }
