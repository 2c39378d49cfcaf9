/*
 * Keeps one ROM image in host memory and attaches it to the address space as a window; installing
 * resets the image, so signatures are written afterwards.
 */
#include "platform/video/video_rom.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/bus/address_space.h"

namespace platform {
namespace {

std::array<uint8_t, kVideoRomBytes>& rom() {
  static auto* r = new std::array<uint8_t, kVideoRomBytes>;
  return *r;
}

bool rom_map(uint32_t offset, Access access, WindowSpan& span) {
  span.contiguous = kVideoRomBytes - offset;
  // A write access gets no bytes from here, which keeps the image read-only to programs.
  if (access == Access::kRead) span.bytes = rom().data() + offset;
  return true;
}

}  // namespace

void video_rom_install() {
  rom().fill(0);
  // Option-ROM header: signature and size in 512-byte blocks.
  rom()[0] = 0x55;
  rom()[1] = 0xAA;
  // 8000h / 512 = 64 blocks, or 40h.
  rom()[2] = kVideoRomBytes / 512;
  address_window_attach(real_address(kVideoRomSegment, 0), kVideoRomBytes, rom_map, WindowKind::kFixed,
                        {"the video ROM", "VIDEO"});
}

void video_rom_remove() { address_window_detach(real_address(kVideoRomSegment, 0), rom_map); }

void video_rom_write(uint16_t offset, std::string_view bytes) {
  // Past this check the subtraction below cannot wrap.
  if (offset >= kVideoRomBytes) return;
  size_t n = std::min(bytes.size(), size_t{kVideoRomBytes - offset});
  std::memcpy(rom().data() + offset, bytes.data(), n);
}

}  // namespace platform
