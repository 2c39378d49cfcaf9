// Int 10h function 0Eh: a character at the cursor of the active page, the
// cursor moved on, the page scrolled up at its last row. Graphics modes take
// 8 x 16 character cells; planar and CGA graphics show no characters.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/bus/address_space.h"
#include "platform/video/console_font.h"
#include "platform/video/bios_data_area.h"
#include "platform/video/vga.h"
#include "platform/video/video_bios.h"

namespace platform {
namespace {

struct Cursor {
  uint8_t column;
  uint8_t row;
};

Cursor cursor_of(uint8_t page) {
  uint16_t w = address_peek16(kBiosDataSegment, static_cast<uint16_t>(kBdaCursors + 2 * page));
  return {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)};
}

uint8_t screen_rows() {
  const VideoMode* m = vga().mode;
  if (vga().adapter == VideoAdapter::kEga || vga().adapter == VideoAdapter::kVga)
    return static_cast<uint8_t>(bda_byte(kBdaRowsMinusOne) + 1);
  return static_cast<uint8_t>(is_text(*m) ? m->height : m->height / 16);
}

// Offset of a cell of the active page in the text buffer.
uint16_t cell_offset(uint8_t column, uint8_t row) {
  return static_cast<uint16_t>(bda_word(kBdaPageStart) + 2 * (row * bda_word(kBdaColumns) + column));
}

void scroll_text_page(const VideoMode& m, uint8_t attribute) {
  uint16_t columns = bda_word(kBdaColumns);
  uint8_t rows = screen_rows();
  uint32_t line = 2u * columns;
  std::vector<uint8_t> cells(line * (rows - 1u));
  address_copy_out(m.segment, cell_offset(0, 1), cells.data(), static_cast<uint32_t>(cells.size()));
  address_copy_in(m.segment, cell_offset(0, 0), cells.data(), static_cast<uint32_t>(cells.size()));
  for (uint16_t c = 0; c < columns; ++c)
    address_poke16(m.segment, cell_offset(static_cast<uint8_t>(c), static_cast<uint8_t>(rows - 1)),
                   static_cast<uint16_t>(attribute << 8 | ' '));
}

// Packed 256-colour modes draw the font's glyph in the colour, on colour 0.
// Video memory holds their lines one after the other whatever the banks.
void draw_glyph(const VideoMode& m, uint8_t ch, uint8_t colour, Cursor at) {
  std::vector<uint8_t>& memory = vga().memory;
  const Glyph& g = console_glyph(ch);
  for (int line = 0; line < kGlyphHeight; ++line) {
    size_t start =
        (size_t{at.row} * kGlyphHeight + static_cast<size_t>(line)) * m.bytes_per_line + size_t{at.column} * 8;
    for (int dot = 0; dot < 8 && start + static_cast<size_t>(dot) < memory.size(); ++dot)
      memory[start + static_cast<size_t>(dot)] = (g[line] << dot & 0x80) != 0 ? colour : 0;
  }
  vga_touch();
}

void scroll_packed_page(const VideoMode& m, uint8_t rows) {
  std::vector<uint8_t>& memory = vga().memory;
  size_t band = size_t{kGlyphHeight} * m.bytes_per_line;
  size_t used = std::min(memory.size(), band * rows);
  if (used <= band) return;
  std::memmove(memory.data(), memory.data() + band, used - band);
  std::fill(memory.begin() + static_cast<ptrdiff_t>(used - band), memory.begin() + static_cast<ptrdiff_t>(used), 0);
  vga_touch();
}

}  // namespace

void video_bios_teletype(uint8_t ch, uint8_t colour) {
  const VideoMode* m = vga().mode;
  if (m == nullptr) return;
  uint8_t page = bda_byte(kBdaActivePage);
  Cursor c = cursor_of(page);
  uint8_t columns = static_cast<uint8_t>(bda_word(kBdaColumns));
  uint8_t rows = screen_rows();
  switch (ch) {
    case 0x07:  // the bell: the host's standard output is the speaker, so a terminal beeps
      std::fputc('\a', stdout);
      std::fflush(stdout);
      return;
    case 0x08:
      if (c.column > 0) --c.column;
      break;
    case 0x0A: ++c.row; break;
    case 0x0D: c.column = 0; break;
    default:
      if (is_text(*m)) address_poke(m->segment, cell_offset(c.column, c.row), ch);
      else if (m->kind == ModeKind::kPacked8) draw_glyph(*m, ch, colour, c);
      if (++c.column >= columns) {
        c.column = 0;
        ++c.row;
      }
      break;
  }
  if (c.row >= rows) {
    c.row = static_cast<uint8_t>(rows - 1);
    if (is_text(*m))
      scroll_text_page(*m, address_peek(m->segment, static_cast<uint16_t>(cell_offset(c.column, c.row) + 1)));
    else if (m->kind == ModeKind::kPacked8) scroll_packed_page(*m, rows);
  }
  video_bios_set_cursor(page, c.column, c.row);
}

}  // namespace platform
