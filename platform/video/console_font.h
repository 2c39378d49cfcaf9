// The 8x16 text-mode font of the stand-in PC's adapters: a PSF console font
// from Debian's console-data package (IMGPC_FONT names another), its glyphs
// looked up by the Unicode of each code page 437 character.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace platform {

inline constexpr int kGlyphHeight = 16;
using Glyph = std::array<uint8_t, kGlyphHeight>;  // one byte a line, the leftmost pixel in bit 7

// Loaded at first use; an unreadable font gives blank glyphs and one warning.
const Glyph& console_glyph(uint8_t code);
bool console_font_loaded();

// Parses the bytes of a PSF (version 1 or 2) 8x16 font into the 256 code
// page 437 glyphs; false when the bytes are not such a font.
bool parse_console_font(const std::string& bytes, std::array<Glyph, 256>& glyphs);

}  // namespace platform
