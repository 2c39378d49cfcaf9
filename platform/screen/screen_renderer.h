// What the adapter shows, as a person would see it: the current mode (as the
// BIOS set it, by its description in the mode table), video memory from the
// display start, the attribute colours and the DAC, the text cursor.
// Text modes come out 8 x 16 pixels a cell through the console font; packed
// 256-colour modes one pixel a byte through the DAC; the hi-colour DAC's
// modes from their 5-5-5 words (each five bits widened to eight by repeating
// their top bits) or R, G, B bytes; other kinds black.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct ScreenPicture {
  uint16_t width = 0;
  uint16_t height = 0;
  std::vector<uint8_t> rgb;  // R, G, B per pixel, top line first
  bool operator==(const ScreenPicture&) const = default;
};

ScreenPicture render_screen();  // empty without an adapter or a mode

// The text screen as cells, when a text mode is on.
struct TextScreen {
  uint8_t mode = 0;
  uint8_t page = 0;
  uint8_t columns = 0;
  uint8_t rows = 0;
  uint8_t cursor_column = 0;
  uint8_t cursor_row = 0;
  bool cursor_shown = false;
  std::vector<uint16_t> cells;  // character low byte, attribute high byte, row after row
};
bool capture_text_screen(TextScreen& out);
// One row of a text screen as UTF-8 (code page 437), trailing blanks cut.
std::string text_row(const TextScreen& text, int row);

// The R, G, B of a text attribute's colour index 0-15 on this adapter, and
// the background index of an attribute byte (blink or intensity bit by the
// mode control).
struct Rgb {
  uint8_t r, g, b;
};
Rgb text_colour(uint8_t index);
uint8_t text_background(uint8_t attribute);

}  // namespace platform
