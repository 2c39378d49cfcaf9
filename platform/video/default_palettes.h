// The palettes the video BIOS loads with a mode: the attribute controller's
// sixteen registers and the DAC.
#pragma once
#include <array>
#include <cstdint>

namespace platform {

// Attribute register i -> 6-bit colour (r g b R G B, secondary bits high).
std::array<uint8_t, 16> default_attribute_palette(bool monochrome);
// The 64 colours a 6-bit colour names, as 6-bit R, G, B (the EGA's colours).
std::array<uint8_t, 3> sixty_four_colour(uint8_t colour);
// DAC for 16-colour and text modes: entry i is sixty_four_colour(i & 63).
std::array<uint8_t, 768> default_dac_16();
// DAC for 256-colour modes: the sixteen text colours, a grey ramp, a colour
// cube, then black.
std::array<uint8_t, 768> default_dac_256();

}  // namespace platform
