// Texts in the adapter ROMs (and the other option-ROM segments) by which the
// detection code recognises a vendor's board.
#pragma once
#include <cstdint>
#include <string_view>

// The bytes at segment:offset equal the text.
bool vga_rom_matches(uint16_t segment, uint16_t offset, std::string_view text);
// The text starts at one of the first `positions` offsets of the segment.
bool vga_rom_find(uint16_t segment, uint16_t positions, std::string_view text);
