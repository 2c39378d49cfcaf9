/*
 * Sets up video modes, memory and ports as a program would, renders the screen, and compares the
 * picture's pixels with colours worked out here from the DAC and attribute registers. The helpers
 * turn a DAC entry or a picture position into an Rgb, and expect_cell checks a whole text cell
 * with them. The renderer reads the current machine state, so every change has to come before the
 * render call it is meant to affect.
 */
#include "platform/screen/screen_renderer.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/bus/address_space.h"
#include "platform/video/console_font.h"
#include "platform/bus/port_bus.h"
#include "platform/video/vga.h"
#include "tests/platform/video/video_fixture.h"

using namespace platform;

namespace {

using ScreenRenderer = VideoTest;

// Widens a 6-bit DAC level to 8 bits by repeating its top bits at the bottom, so 0 stays 0 and 63
// becomes 252 | 3 = 255.
uint8_t eight(uint8_t six) { return static_cast<uint8_t>(six << 2 | six >> 4); }

Rgb dac_rgb(uint8_t entry) {
  const auto& d = vga().dac;
  return {eight(d[entry * 3u]), eight(d[entry * 3u + 1]), eight(d[entry * 3u + 2])};
}

Rgb pixel(const ScreenPicture& p, int x, int y) {
  const uint8_t* px = &p.rgb[(static_cast<size_t>(y) * p.width + static_cast<size_t>(x)) * 3];
  return {px[0], px[1], px[2]};
}

bool same(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST_F(ScreenRenderer, Mode13IsVideoMemoryThroughTheDac) {
  int10(0x0013);
  // The fixed seed gives the same palette and pixels on every run.
  std::mt19937 rng(7);
  // Selects entry 0 for writing; the index then moves on after each red, green and blue, so 768
  // writes fill 256 entries.
  port_out(0x3C8, 0);
  for (int i = 0; i < 768; ++i) port_out(0x3C9, static_cast<uint8_t>(rng() & 0x3F));
  std::vector<uint8_t> pixels(64000);
  for (uint8_t& p : pixels) p = static_cast<uint8_t>(rng());
  address_copy_in(0xA000, 0, pixels.data(), 64000);
  ScreenPicture p = render_screen();
  ASSERT_EQ(p.width, 320);
  ASSERT_EQ(p.height, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      ASSERT_TRUE(same(pixel(p, x, y), dac_rgb(pixels[static_cast<size_t>(y * 320 + x)]))) << x << "," << y;
}

// Every pixel of one cell: the glyph's dots in the foreground, the rest in the background.
void expect_cell(const ScreenPicture& p, int column, int row, uint8_t ch, Rgb fg, Rgb bg) {
  const Glyph& g = console_glyph(ch);
  for (int line = 0; line < kGlyphHeight; ++line)
    for (int dot = 0; dot < 8; ++dot) {
      // Bit 7 is the leftmost dot: dot 0 tests it directly, and dot 7 shifts bit 0 up to it.
      Rgb want = (g[line] << dot & 0x80) != 0 ? fg : bg;
      ASSERT_TRUE(same(pixel(p, column * 8 + dot, row * 16 + line), want)) << int(ch) << " " << line << "," << dot;
    }
}

TEST_F(ScreenRenderer, TextShowsTheFontsGlyphsInTheAttributeColours) {
  // The expected dots come from this font, so the cells mean nothing without it.
  ASSERT_TRUE(console_font_loaded());
  int10(0x0003);
  int10(0x0200, 0, 0, 0x1800);                       // cursor away from the cells looked at
  address_poke16(0xB800, 2 * (2 * 80 + 3), 0x1E41);  // yellow A on blue
  address_poke16(0xB800, 2 * (2 * 80 + 4), 0xC7DB);  // blink bit: red background, not bright
  ScreenPicture p = render_screen();
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 400);
  // A text colour takes two steps: the attribute register gives a DAC entry, and that entry gives
  // the colour.
  auto colour = [](uint8_t index) { return dac_rgb(vga().attribute[index]); };
  expect_cell(p, 3, 2, 'A', colour(0x0E), colour(0x01));
  expect_cell(p, 4, 2, 0xDB, colour(0x07), colour(0x04));
  EXPECT_TRUE(same(colour(0x0E), Rgb{0xFF, 0xFF, 0x55}));
  // With blinking off the same attribute has a bright red background.
  port_in(0x3DA);
  // The read above makes the next write to 3C0h an index. 0x30 picks the mode register, 0x10, with
  // the bit that keeps the display on; 0x04 is then its value, with the blink bit clear.
  port_out(0x3C0, 0x30);
  port_out(0x3C0, 0x04);
  address_poke16(0xB800, 2 * (2 * 80 + 4), 0xC720);
  expect_cell(render_screen(), 4, 2, ' ', colour(0x07), colour(0x0C));
}

TEST_F(ScreenRenderer, TheCursorIsDrawnOnItsLinesAndFollowsThePage) {
  int10(0x0003);
  // A blank cell, so any grey found in it comes from the cursor.
  address_poke16(0xB800, 2 * (5 * 80 + 10), 0x0720);
  int10(0x0200, 0, 0, 0x050A);
  ScreenPicture p = render_screen();
  Rgb grey = dac_rgb(vga().attribute[7]);
  for (int line = 0; line < 16; ++line)
    EXPECT_EQ(same(pixel(p, 10 * 8 + 3, 5 * 16 + line), grey), line == 13 || line == 14) << line;
  // Puts page 1's cursor in row 24, off the cell checked below, before that page is shown.
  int10(0x0200, 0x0100, 0, 0x1800);
  int10(0x0501);
  // Page 1 starts 4096 bytes into the buffer, so this is its top left cell.
  address_poke16(0xB800, 4096, 0x0F58);
  expect_cell(render_screen(), 0, 0, 'X', dac_rgb(vga().attribute[15]), dac_rgb(0));
}

TEST_F(ScreenRenderer, EachMachineShowsItsOwnBuffer) {
  for (const char* machine : {"cga", "ega", "mono"}) {
    use_machine(machine);
    SCOPED_TRACE(machine);
    uint16_t buffer = std::string(machine) == "mono" ? 0xB000 : 0xB800;
    address_poke16(buffer, 2, 0x0F41);
    int10(0x0200, 0, 0, 0x1800);
    ScreenPicture p = render_screen();
    ASSERT_EQ(p.width, 640);
    expect_cell(p, 1, 0, 'A', Rgb{0xFF, 0xFF, 0xFF}, Rgb{0, 0, 0});
  }
  // Without a display adapter the picture has no width.
  use_machine("none");
  EXPECT_EQ(render_screen().width, 0);
}

TEST_F(ScreenRenderer, TextScreenHoldsThePagesCellsAndTheCursor) {
  int10(0x0003);
  int10(0x0501);
  int10(0x0200, 0x0100, 0, 0x0207);
  address_poke16(0xB800, 4096 + 2, 0x0742);
  TextScreen t;
  ASSERT_TRUE(capture_text_screen(t));
  EXPECT_EQ(t.mode, 3);
  EXPECT_EQ(t.page, 1);
  EXPECT_EQ(t.cursor_column, 7);
  EXPECT_EQ(t.cursor_row, 2);
  EXPECT_TRUE(t.cursor_shown);
  // The cells start at the shown page: byte 4096 + 2 of the buffer is cell 1.
  EXPECT_EQ(t.cells[1], 0x0742);
  int10(0x0013);
  EXPECT_FALSE(capture_text_screen(t));
}

}  // namespace
