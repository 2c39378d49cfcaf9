/*
 * Turns the adapter's registers and video memory into an RGB picture, or into the cells of a text
 * screen. render_screen sizes the picture and hands it to one painter by the kind of mode; the
 * painters read vga() themselves and store pixels through put. capture_text_screen reads from the
 * same display start, so cells and picture agree while the adapter is unchanged. Attribute colours
 * are worked out here for the terminal presenter too. Nothing is kept between calls.
 */
#include "platform/screen/screen_renderer.h"

#include <algorithm>
#include <array>

#include "platform/video/bios_data_area.h"
#include "platform/video/cp437.h"
#include "platform/video/console_font.h"
#include "platform/video/default_palettes.h"
#include "platform/video/vga.h"

namespace platform {
namespace {

// Repeats the top two of the six bits at the bottom, so 63 gives 255, 32 gives 130 and 0 stays 0.
uint8_t eight_bits(uint8_t six) { return static_cast<uint8_t>((six & 0x3F) << 2 | (six & 0x3F) >> 4); }

Rgb sixty_four(uint8_t colour) {
  auto c = sixty_four_colour(colour);
  return {eight_bits(c[0]), eight_bits(c[1]), eight_bits(c[2])};
}

Rgb dac_colour(uint8_t entry) {
  const VgaState& v = vga();
  entry &= v.pel_mask;
  return {eight_bits(v.dac[entry * 3u]), eight_bits(v.dac[entry * 3u + 1]), eight_bits(v.dac[entry * 3u + 2])};
}

bool ega_up() { return vga().adapter == VideoAdapter::kEga || vga().adapter == VideoAdapter::kVga; }

uint16_t crtc_word(uint8_t high_index) {
  return static_cast<uint16_t>(vga().crtc[high_index] << 8 | vga().crtc[high_index + 1]);
}

// Text cells sit at the start of memory; the window wraps at 32 KB (16 KB
// and 4 KB on the CGA and mono adapters).
uint32_t text_window() {
  switch (vga().adapter) {
    case VideoAdapter::kMda: return 0x1000;
    case VideoAdapter::kCga: return 0x4000;
    default: return 0x8000;
  }
}

// Takes an address in cells, not bytes, and wraps it: on the CGA cell 0x2000 is byte 0x4000, which
// comes back to byte 0. The smaller of window and memory is the divisor, so memory must not be
// empty.
uint16_t cell_at(uint32_t word_address) {
  const std::vector<uint8_t>& m = vga().memory;
  uint32_t at = word_address * 2 % std::min<uint32_t>(text_window(), static_cast<uint32_t>(m.size()));
  return static_cast<uint16_t>(m[at] | m[at + 1] << 8);
}

// Cursor lines in a 16-line cell; the 6845 adapters count 8 (14 mono) lines.
bool cursor_lines(int& first, int& last) {
  const VgaState& v = vga();
  uint8_t start = v.crtc[0x0A], end = v.crtc[0x0B] & 0x1F;
  // EGA and VGA hide the cursor by bit 5 alone, the others by bits 6 and 5 reading 01.
  if (ega_up() ? (start & 0x20) != 0 : (start & 0x60) == 0x20) return false;
  first = start & 0x1F;
  last = end;
  if (!ega_up()) {
    int lines = v.adapter == VideoAdapter::kMda ? 14 : 8;
    first = first * 16 / lines;
    last = (last + 1) * 16 / lines - 1;
  }
  last = std::min(last, kGlyphHeight - 1);
  return first <= last;
}

void put(ScreenPicture& p, int x, int y, Rgb c) {
  uint8_t* px = p.rgb.data() + (size_t{static_cast<size_t>(y)} * p.width + static_cast<size_t>(x)) * 3;
  px[0] = c.r;
  px[1] = c.g;
  px[2] = c.b;
}

void render_text(const VideoMode& m, ScreenPicture& p) {
  uint16_t start = crtc_word(0x0C), cursor = crtc_word(0x0E);
  int first = 0, last = -1;
  bool cursor_on = cursor_lines(first, last);
  for (int row = 0; row < m.height; ++row) {
    for (int col = 0; col < m.width; ++col) {
      uint32_t address = start + static_cast<uint32_t>(row * m.width + col);
      uint16_t cell = cell_at(address);
      uint8_t attribute = static_cast<uint8_t>(cell >> 8);
      Rgb fg = text_colour(attribute & 0x0F), bg = text_colour(text_background(attribute));
      const Glyph& g = console_glyph(static_cast<uint8_t>(cell));
      // The sum can run past 16 bits, the cursor register cannot: with start 0xFFF0, cell 0x20 of
      // the screen is address 0x10010 and matches a cursor at 0x0010.
      bool here = cursor_on && (address & 0xFFFF) == cursor;
      for (int line = 0; line < kGlyphHeight; ++line) {
        uint8_t bits = here && line >= first && line <= last ? 0xFF : g[line];
        for (int dot = 0; dot < 8; ++dot)
          put(p, col * 8 + dot, row * kGlyphHeight + line, (bits << dot & 0x80) != 0 ? fg : bg);
      }
    }
  }
}

void render_packed8(const VideoMode& m, ScreenPicture& p) {
  std::array<Rgb, 256> colours;
  for (int i = 0; i < 256; ++i) colours[i] = dac_colour(static_cast<uint8_t>(i));
  const std::vector<uint8_t>& memory = vga().memory;
  for (int y = 0; y < m.height; ++y) {
    size_t line = size_t{static_cast<size_t>(y)} * m.bytes_per_line;
    for (int x = 0; x < m.width; ++x) {
      size_t at = line + static_cast<size_t>(x);
      // Past the end of memory a pixel takes entry 0's colour, which need not be black.
      put(p, x, y, colours[at < memory.size() ? memory[at] : 0]);
    }
  }
}

uint8_t from_five(unsigned five) { return static_cast<uint8_t>((five & 0x1F) << 3 | (five & 0x1F) >> 2); }

// Past the end of video memory, black.
void render_direct(const VideoMode& m, ScreenPicture& p) {
  const std::vector<uint8_t>& memory = vga().memory;
  const size_t bytes = m.kind == ModeKind::kDirect24 ? 3 : 2;
  for (int y = 0; y < m.height; ++y) {
    size_t line = size_t{static_cast<size_t>(y)} * m.bytes_per_line;
    for (int x = 0; x < m.width; ++x) {
      size_t at = line + static_cast<size_t>(x) * bytes;
      if (at + bytes > memory.size()) continue;
      const uint8_t* px = &memory[at];
      if (bytes == 3) {
        put(p, x, y, {px[0], px[1], px[2]});
      } else {
        unsigned word = px[0] | px[1] << 8;
        put(p, x, y, {from_five(word >> 10), from_five(word >> 5), from_five(word)});
      }
    }
  }
}

}  // namespace

Rgb text_colour(uint8_t index) {
  const VgaState& v = vga();
  switch (v.adapter) {
    case VideoAdapter::kVga: {
      uint8_t colour = v.attribute[index & 0x0F] & 0x3F;
      uint8_t select = v.attribute[0x14];
      // With bit 7 of the mode control set, bits 4 and 5 come from the select register instead of
      // the palette. With palette 0x14 and select 0x06 the DAC entry is 0x64 when it is set, 0x54
      // when clear.
      if ((v.attribute[0x10] & 0x80) != 0) colour = static_cast<uint8_t>((colour & 0x0F) | (select & 0x03) << 4);
      return dac_colour(static_cast<uint8_t>(colour | (select & 0x0C) << 4));
    }
    case VideoAdapter::kEga: return sixty_four(v.attribute[index & 0x0F]);
    case VideoAdapter::kMda: return sixty_four(default_attribute_palette(true)[index & 0x0F]);
    default: return sixty_four(default_attribute_palette(false)[index & 0x0F]);
  }
}

// With blinking on, the top bit is no part of the colour: attribute 0x9F has background 1, but 9
// with blinking off.
uint8_t text_background(uint8_t attribute) {
  const VgaState& v = vga();
  bool blink = ega_up() ? (v.attribute[0x10] & 0x08) != 0 : (v.cga_mode & 0x20) != 0;
  return static_cast<uint8_t>(blink ? attribute >> 4 & 7 : attribute >> 4);
}

ScreenPicture render_screen() {
  ScreenPicture p;
  const VideoMode* m = vga().mode;
  if (vga().adapter == VideoAdapter::kNone || m == nullptr) return p;
  bool text = is_text(*m);
  p.width = static_cast<uint16_t>(text ? m->width * 8 : m->width);
  p.height = static_cast<uint16_t>(text ? m->height * kGlyphHeight : m->height);
  // Starts black, which stays for kinds that have no painter below and for pixels render_direct
  // skips.
  p.rgb.assign(size_t{p.width} * p.height * 3, 0);
  if (text) render_text(*m, p);
  else if (m->kind == ModeKind::kPacked8) render_packed8(*m, p);
  else if (m->kind == ModeKind::kDirect15 || m->kind == ModeKind::kDirect24) render_direct(*m, p);
  return p;
}

// On false, out is left untouched and may still hold an earlier screen, so callers must go by the
// result.
bool capture_text_screen(TextScreen& out) {
  const VideoMode* m = vga().mode;
  if (vga().adapter == VideoAdapter::kNone || m == nullptr || !is_text(*m)) return false;
  out.mode = m->number;
  out.page = bda_byte(kBdaActivePage);
  out.columns = static_cast<uint8_t>(m->width);
  out.rows = static_cast<uint8_t>(m->height);
  // The BIOS keeps a cursor for each page, row in the high byte: 0x0C05 is row 12, column 5. The
  // picture's cursor comes from the CRTC instead.
  uint16_t cursor = address_peek16(kBiosDataSegment, static_cast<uint16_t>(kBdaCursors + 2 * (out.page & 7)));
  out.cursor_column = static_cast<uint8_t>(cursor);
  out.cursor_row = static_cast<uint8_t>(cursor >> 8);
  int first = 0, last = 0;
  out.cursor_shown = cursor_lines(first, last) && out.cursor_column < out.columns && out.cursor_row < out.rows;
  uint16_t start = crtc_word(0x0C);
  out.cells.resize(size_t{out.columns} * out.rows);
  for (size_t i = 0; i < out.cells.size(); ++i) out.cells[i] = cell_at(start + static_cast<uint32_t>(i));
  return true;
}

std::string text_row(const TextScreen& text, int row) {
  std::string line;
  for (int col = 0; col < text.columns; ++col)
    append_utf8(line, cp437_to_unicode(static_cast<uint8_t>(
                          text.cells[size_t{static_cast<size_t>(row)} * text.columns + static_cast<size_t>(col)])));
  // On a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole line goes.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

}  // namespace platform
