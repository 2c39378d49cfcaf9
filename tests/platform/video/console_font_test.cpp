#include "platform/video/console_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

using namespace platform;

namespace {

// A PSF 1 font of 256 glyphs, glyph i filled with byte i, and a table giving
// glyph 3 for U+263A (the smiling face at code page 437 position 01h).
std::string psf1(bool with_table, uint8_t height = 16) {
  std::string b = {'\x36', '\x04', static_cast<char>(with_table ? 0x02 : 0x00), static_cast<char>(height)};
  for (int g = 0; g < 256; ++g) b.append(height, static_cast<char>(g));
  if (!with_table) return b;
  for (int g = 0; g < 256; ++g) {
    auto word = [&b](uint16_t w) { b.push_back(static_cast<char>(w)), b.push_back(static_cast<char>(w >> 8)); };
    if (g == 3) word(0x263A);
    if (g == 'A') word('A');
    word(0xFFFF);
  }
  return b;
}

TEST(ConsoleFont, GlyphsAreFoundByTheUnicodeOfEachCharacter) {
  std::array<Glyph, 256> glyphs{};
  ASSERT_TRUE(parse_console_font(psf1(true), glyphs));
  EXPECT_EQ(glyphs[0x01][0], 3);
  EXPECT_EQ(glyphs['A'][15], 'A');
  EXPECT_EQ(glyphs['B'][0], 0);  // not in the table: blank
  ASSERT_TRUE(parse_console_font(psf1(false), glyphs));
  EXPECT_EQ(glyphs['B'][0], 'B');  // no table: by position
}

TEST(ConsoleFont, OtherShapesAndShortFilesAreRefused) {
  std::array<Glyph, 256> glyphs{};
  EXPECT_FALSE(parse_console_font(psf1(false, 14), glyphs));
  std::string cut = psf1(false);
  cut.resize(cut.size() / 2);
  EXPECT_FALSE(parse_console_font(cut, glyphs));
  EXPECT_FALSE(parse_console_font("not a font", glyphs));
  std::string psf2(32, '\0');
  const uint32_t header[8] = {0x864AB572u, 0, 32, 0, 0xFFFFFFFFu, 16, 16, 8};  // far more glyphs than bytes
  std::memcpy(psf2.data(), header, sizeof header);
  EXPECT_FALSE(parse_console_font(psf2, glyphs));
}

TEST(ConsoleFont, TheInstalledFontCoversTheCodePage) {
  ASSERT_TRUE(console_font_loaded());
  int blank = 0;
  for (int c = 1; c < 256; ++c) {
    if (c == ' ' || c == 0xFF) continue;
    const Glyph& g = console_glyph(static_cast<uint8_t>(c));
    blank += std::all_of(g.begin(), g.end(), [](uint8_t b) { return b == 0; });
  }
  EXPECT_EQ(blank, 0);
}

}  // namespace
