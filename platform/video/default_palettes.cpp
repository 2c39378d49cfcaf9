/*
 * Builds the palettes by arithmetic: attribute registers hold 6-bit colours, which
 * sixty_four_colour expands to DAC levels for the 16-colour table and the first sixteen 256-colour
 * entries.
 */
#include "platform/video/default_palettes.h"

namespace platform {

std::array<uint8_t, 16> default_attribute_palette(bool monochrome) {
  std::array<uint8_t, 16> p{};
  for (uint8_t i = 0; i < 16; ++i) {
    if (monochrome) p[i] = i == 0 ? 0x00 : i < 8 ? 0x07 : i == 8 ? 0x38 : 0x3F;
    else p[i] = static_cast<uint8_t>((i & 7) | ((i & 8) != 0 ? 0x38 : 0));
  }
  if (!monochrome) p[6] = 0x14;  // brown: dark yellow with its green halved
  return p;
}

std::array<uint8_t, 3> sixty_four_colour(uint8_t colour) {
  auto level = [colour](int primary, int secondary) {
    // The primary bit adds 2Ah and the secondary 15h, so both give 3Fh, the 6-bit maximum. Brown,
    // 14h, has bits 2 and 4 set: red 2Ah, green 15h, blue 0.
    return static_cast<uint8_t>((colour >> primary & 1) * 0x2A + (colour >> secondary & 1) * 0x15);
  };
  return {level(2, 5), level(1, 4), level(0, 3)};
}

std::array<uint8_t, 768> default_dac_16() {
  std::array<uint8_t, 768> dac{};
  for (int i = 0; i < 256; ++i) {
    auto rgb = sixty_four_colour(static_cast<uint8_t>(i & 63));
    for (int c = 0; c < 3; ++c) dac[i * 3 + c] = rgb[c];
  }
  return dac;
}

std::array<uint8_t, 768> default_dac_256() {
  std::array<uint8_t, 768> dac{};
  auto text = default_attribute_palette(false);
  for (int i = 0; i < 16; ++i) {
    auto rgb = sixty_four_colour(text[i]);
    for (int c = 0; c < 3; ++c) dac[i * 3 + c] = rgb[c];
  }
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) dac[(16 + i) * 3 + c] = static_cast<uint8_t>(i * 63 / 15);
  // i counts in base 6 as red, green, blue, each digit 0-5 scaled to 0-63 by multiplying before
  // dividing: digit 1 gives 12, digit 5 gives 63.
  for (int i = 0; i < 216; ++i) {
    int entry = 32 + i;
    dac[entry * 3 + 0] = static_cast<uint8_t>(i / 36 * 63 / 5);
    dac[entry * 3 + 1] = static_cast<uint8_t>(i / 6 % 6 * 63 / 5);
    dac[entry * 3 + 2] = static_cast<uint8_t>(i % 6 * 63 / 5);
  }
  return dac;  // 248-255 stay black
}

}  // namespace platform
