// The read-only video BIOS ROM at C000h of the EGA and VGA adapters. The base
// image holds only the option-ROM header; a family writes its signatures at
// the offsets its detection reads, while it installs.
#pragma once
#include <cstdint>
#include <string_view>

namespace platform {

inline constexpr uint16_t kVideoRomSegment = 0xC000;
inline constexpr uint32_t kVideoRomBytes = 0x8000;

void video_rom_install();  // the base image, read-only at C000:0000-7FFF
void video_rom_remove();
void video_rom_write(uint16_t offset, std::string_view bytes);  // clipped to the ROM

}  // namespace platform
