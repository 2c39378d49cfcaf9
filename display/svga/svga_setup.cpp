/*
 * Turns a family's mode number into its size and makes vga_bank ready for drawing in that mode.
 * Most set-ups just pair a size table with an extension hook and a bank routine and hand them to
 * set_up, which looks the mode up and passes its size to install. The Trident and Tseng ones also
 * ask the chip about its version, revision or memory. A refusal comes before install, the one
 * place that writes, so vga_bank and the caller's sizes are then unchanged.
 */
#include "display/svga/svga_setup.h"

#include <array>
#include <span>

#include "core/errors.h"
#include "display/svga/svga_bank.h"
#include "display/svga/svga_chip_tests.h"
#include "display/svga/svga_extensions.h"

namespace {

struct ModeSize {
  uint16_t mode;
  uint16_t width;
  uint16_t height;
};

constexpr ModeSize kTrident[] = {{0x5C, 640, 400}, {0x5D, 640, 480}, {0x5E, 800, 600}, {0x62, 1024, 768}};
constexpr ModeSize kAti[] = {{0x61, 640, 400}, {0x62, 640, 480}, {0x63, 800, 600}, {0x64, 1024, 768}};
constexpr ModeSize kVideo7[] = {{0x66, 640, 400}, {0x67, 640, 480}, {0x68, 720, 540}, {0x69, 800, 600}};
constexpr ModeSize kParadise[] = {{0x5C, 800, 600}, {0x5E, 640, 400}, {0x5F, 640, 480}, {0x60, 1024, 768}};
constexpr ModeSize kTseng3000[] = {{0x2D, 640, 350}, {0x2E, 640, 480},  {0x2F, 720, 512},
                                   {0x30, 800, 600}, {0x31, 1024, 768}, {0x38, 1024, 768}};
// Differs from the 3000's table at 2Fh: 640 x 400 here, 720 x 512 there.
constexpr ModeSize kTseng4000[] = {{0x2D, 640, 350}, {0x2E, 640, 480},  {0x2F, 640, 400},
                                   {0x30, 800, 600}, {0x31, 1024, 768}, {0x38, 1024, 768}};
constexpr ModeSize kChip7And8[] = {{0x60, 640, 400}, {0x61, 640, 480}, {0x62, 800, 600}, {0x63, 1024, 768}};
constexpr ModeSize kChipsTech[] = {{0x78, 640, 400}, {0x79, 640, 480}, {0x7A, 640, 480}, {0x7B, 800, 600}};
constexpr ModeSize kChip10[] = {{0x2E, 640, 480}};
// 13h is listed because it is this family's small-memory choice in the mode table; without the
// entry that choice would be refused.
constexpr ModeSize kEverex[] = {
    {0x13, 320, 200}, {0x14, 640, 400}, {0x30, 640, 480}, {0x31, 800, 600}, {0x32, 1024, 768}};
constexpr ModeSize kGenoa[] = {
    {0x5B, 640, 350}, {0x5C, 640, 480}, {0x5D, 720, 512}, {0x5E, 800, 600}, {0x7E, 640, 400}};
constexpr ModeSize kChip13[] = {{0x5C, 800, 600}, {0x5D, 640, 400}, {0x5E, 640, 400}, {0x5F, 640, 480}};
constexpr ModeSize kOak[] = {{0x53, 640, 480}, {0x54, 800, 600}};

using ExtensionHook = void (*)(uint16_t open);

// The pointer leads into a constant table, so it stays valid after the call; null means the mode
// is not listed.
const ModeSize* find(std::span<const ModeSize> sizes, uint16_t mode) {
  for (const ModeSize& s : sizes)
    if (s.mode == mode) return &s;
  return nullptr;
}

// Has no failure path, so every check must be made before it. The size comes by value because the
// Tseng set-up may pass one that stands in no table.
ErrorCode install(ModeSize size, ExtensionHook hook, BankSwitchFn bank, uint16_t* width, uint16_t* height) {
  vga_bank.video_segment = 0xA000;
  vga_bank.window_kb = 64;
  // A null hook means the family has nothing to open at this point.
  if (hook != nullptr) hook(1);
  vga_bank.bank_switch = bank;
  *width = size.width;
  *height = size.height;
  return ERR_OK;
}

ErrorCode set_up(std::span<const ModeSize> sizes, ExtensionHook hook, BankSwitchFn bank, uint16_t mode, uint16_t* width,
                 uint16_t* height) {
  const ModeSize* size = find(sizes, mode);
  if (size == nullptr) return ERR_UNSUPPORTED;
  return install(*size, hook, bank, width, height);
}

}  // namespace

ErrorCode svga_setup_trident(uint16_t mode, uint16_t* width, uint16_t* height) {
  // The chip is questioned for 62h alone, and about its memory only once the version has proved to
  // be 3. Other modes go straight to the table.
  if (mode == 0x62 && (vga_trident_version() != 3 || vga_trident_memory() < 4)) return ERR_UNSUPPORTED;
  return set_up(kTrident, svga_trident_extensions, svga_bank_trident, mode, width, height);
}

ErrorCode svga_setup_ati(uint16_t mode, uint16_t* width, uint16_t* height) {
  return set_up(kAti, svga_ati_read_port, svga_bank_ati, mode, width, height);
}

ErrorCode svga_setup_video7(uint16_t mode, uint16_t* width, uint16_t* height) {
  // 1Bh, for instance, becomes 1Bh - 1Ah + 66h = 67h and reports 640 x 480. mode is a copy, so the
  // caller's number stays as it was.
  if (mode >= 0x1A && mode <= 0x1D) mode = static_cast<uint16_t>(mode - 0x1A + 0x66);
  return set_up(kVideo7, svga_video7_extensions, svga_bank_video7, mode, width, height);
}

ErrorCode svga_setup_paradise(uint16_t mode, uint16_t* width, uint16_t* height) {
  return set_up(kParadise, svga_paradise_extensions, svga_bank_paradise, mode, width, height);
}

ErrorCode svga_setup_tseng(uint16_t mode, uint16_t* width, uint16_t* height, uint16_t wide) {
  // One reading of the revision picks the table, the memory check and the bank routine, so the
  // three agree within a call.
  bool tseng4000 = vga_tseng_revision() == 4000;
  const ModeSize* size = find(tseng4000 ? std::span<const ModeSize>(kTseng4000) : kTseng3000, mode);
  if (size == nullptr || (tseng4000 && mode == 0x38 && vga_tseng4000_memory() < 4)) return ERR_UNSUPPORTED;
  ModeSize shown = *size;
  // Follows the lookup, so wide cannot make an unlisted mode pass. With it 2Dh reports 640 x 480
  // in place of 640 x 350.
  if (wide != 0) shown = mode == 0x30 ? ModeSize{mode, 800, 600} : ModeSize{mode, 640, 480};
  return install(shown, nullptr, tseng4000 ? svga_bank_tseng4000 : svga_bank_tseng3000, width, height);
}

ErrorCode svga_setup_chip7(uint16_t mode, uint16_t* width, uint16_t* height) {
  return set_up(kChip7And8, nullptr, svga_bank_chip7, mode, width, height);
}

// Shares its sizes with chip 7; the bank routine is what differs.
ErrorCode svga_setup_chip8(uint16_t mode, uint16_t* width, uint16_t* height) {
  return set_up(kChip7And8, nullptr, svga_bank_chip8, mode, width, height);
}

ErrorCode svga_setup_chips_tech(uint16_t mode, uint16_t* width, uint16_t* height) {
  return set_up(kChipsTech, nullptr, svga_bank_chips_tech, mode, width, height);
}

ErrorCode svga_setup_chip10(uint16_t mode, uint16_t* width, uint16_t* height) {
  return set_up(kChip10, nullptr, svga_bank_chip10, mode, width, height);
}

ErrorCode svga_setup_everex(uint16_t mode, uint16_t* width, uint16_t* height) {
  return set_up(kEverex, nullptr, svga_bank_everex, mode, width, height);
}

ErrorCode svga_setup_genoa(uint16_t mode, uint16_t* width, uint16_t* height) {
  return set_up(kGenoa, nullptr, svga_bank_genoa, mode, width, height);
}

ErrorCode svga_setup_chip13(uint16_t mode, uint16_t* width, uint16_t* height) {
  return set_up(kChip13, nullptr, svga_bank_chip13, mode, width, height);
}

// 53h is both the small-memory and the start mode of this family, so without it in kOak
// svga_chip_bank_routine would return null.
ErrorCode svga_setup_oak(uint16_t mode, uint16_t* width, uint16_t* height) {
  return set_up(kOak, nullptr, svga_bank_oak, mode, width, height);
}
