/*
 * Compares adapter ROM bytes with a text, at one offset or at each of the first offsets of a
 * segment in turn.
 */
#include "display/vga/vga_rom_text.h"

#include "platform/bus/address_space.h"

bool vga_rom_matches(uint16_t segment, uint16_t offset, std::string_view text) {
  // The offset wraps within the segment after FFFFh, and an empty text matches anywhere.
  for (size_t i = 0; i < text.size(); ++i)
    if (platform::address_peek(segment, static_cast<uint16_t>(offset + i)) != static_cast<uint8_t>(text[i]))
      return false;
  return true;
}

bool vga_rom_find(uint16_t segment, uint16_t positions, std::string_view text) {
  for (uint32_t at = 0; at < positions; ++at)
    if (vga_rom_matches(segment, static_cast<uint16_t>(at), text)) return true;
  return false;
}
