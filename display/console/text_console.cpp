/*
 * Moves character cells between memory and the text screen, and sets the video mode and cursor
 * through BIOS interrupt 10h. Saving and restoring a rectangle both go through walk_rect, which
 * clips it to the screen and passes runs of cells to move_cells. That template serves both
 * directions and paces its accesses by the adapter's status port where the hardware calls for it.
 * Screen size, page start and adapter type are read from the BIOS data area on each use, so a mode
 * change needs no update here.
 */
#include "display/console/text_console.h"

#include <algorithm>
#include <type_traits>

#include "display/vga/display_settings.h"
#include "display/vga/hicolor_state.h"
#include "display/svga/svga_bank.h"
#include "display/vga/vga_bios.h"
#include "platform/bus/address_space.h"
#include "platform/video/bios_data_area.h"
#include "platform/bus/interrupts.h"
#include "platform/bus/port_bus.h"

namespace {

constexpr uint8_t kVerticalRetrace = 0x08;
constexpr uint8_t kDisplayEnable = 0x01;
// Each pass of move_cells copies up to 240 cells in one burst at a vertical retrace, then up to 94
// more byte by byte. A full 2000-cell screen takes six passes: five of 334 cells and a last one of
// 330.
constexpr int kRetraceBurstCells = 240;
constexpr int kSingleByteCells = 94;
// A status bit that never changes must not hang the copy: a wait gives up
// after this many reads (a retrace comes within about 16000 on a real
// adapter) and the rest of the copy goes ahead without waiting.
constexpr int kWaitReads = 20000;

// Equipment video bits of 3 mean a monochrome adapter, whose text buffer is at B000; the colour
// buffer is at B800.
uint16_t text_segment() { return platform::bda_equipment_video() == 3 ? 0xB000 : 0xB800; }

// EGA and VGA, the mono buffer and the graphics modes need no retrace wait.
bool plain_copy(uint16_t segment) {
  // A zero byte is taken as no EGA. Bit 3 set means that the EGA or VGA is not the active display,
  // so the waits are kept.
  uint8_t ega = platform::bda_byte(platform::kBdaEgaInfo);
  return segment == 0xB000 || (ega != 0 && (ega & 0x08) == 0) || platform::bda_byte(platform::kBdaVideoMode) > 3;
}

// Returns false when the bit has not reached the wanted state within kWaitReads reads.
bool wait_status(uint16_t port, uint8_t bit, bool set) {
  for (int i = 0; i < kWaitReads; ++i)
    if (((platform::port_in(port) & bit) != 0) == set) return true;
  return false;
}

// Waits for the bit to be clear and then set, so the copy starts at the beginning of an interval
// and not partway through one that is about to end.
bool wait_for_edge(uint16_t port, uint8_t bit) { return wait_status(port, bit, false) && wait_status(port, bit, true); }

// Cells one way or the other between the caller's buffer and the text buffer.
template <bool kToScreen>
void move_cells(uint16_t count, uint16_t offset, std::conditional_t<kToScreen, const uint16_t, uint16_t>* host) {
  uint16_t segment = text_segment();
  // The status port lies 6 above the CRTC base: 3D4h gives 3DAh, and the monochrome 3B4h gives
  // 3BAh.
  uint16_t status = static_cast<uint16_t>(platform::bda_word(platform::kBdaCrtcBase) + 6);
  auto* bytes = reinterpret_cast<std::conditional_t<kToScreen, const uint8_t, uint8_t>*>(host);
  uint32_t done = 0, n = count;  // cells
  // Copies a run at full speed and advances both counters. The screen offset wraps at 16 bits,
  // staying within the segment.
  auto block = [&](uint32_t cells) {
    auto at = static_cast<uint16_t>(offset + 2 * done);
    if constexpr (kToScreen) platform::address_copy_in(segment, at, bytes + 2 * done, 2 * cells);
    else platform::address_copy_out(segment, at, bytes + 2 * done, 2 * cells);
    done += cells;
    n -= cells;
  };
  // Once a wait has timed out, the rest of the current pass runs without waiting and the next pass
  // copies all that remains in one block.
  bool stuck = false;
  while (n > 0) {
    if (stuck || plain_copy(segment)) {
      block(n);
      return;
    }
    // Runs of 94 cells or fewer skip the vertical retrace and go out byte by byte, so an 80-cell
    // row is 160 single accesses.
    if (n > kSingleByteCells) {
      stuck = !wait_for_edge(status, kVerticalRetrace);
      block(std::min<uint32_t>(kRetraceBurstCells, n));
      if (n == 0) return;
    }
    uint32_t cells = std::min<uint32_t>(kSingleByteCells, n);
    for (uint32_t i = 0; i < 2 * cells; ++i) {
      if (!stuck) stuck = !wait_for_edge(status, kDisplayEnable);
      auto at = static_cast<uint16_t>(offset + 2 * done + i);
      if constexpr (kToScreen) platform::address_poke(segment, at, bytes[2 * done + i]);
      else bytes[2 * done + i] = platform::address_peek(segment, at);
    }
    done += cells;
    n -= cells;
  }
}

struct Screen {
  uint16_t columns;
  uint16_t rows;
  uint16_t page_start;
};

// Row length and page start as the BIOS keeps them for the current mode.
Screen current_screen() {
  uint16_t mode = 0, page = 0;
  console_get_video_mode(&mode, &page);
  uint16_t columns = platform::bda_word(platform::kBdaColumns);
  uint8_t ega = platform::bda_byte(platform::kBdaEgaInfo);
  // The BIOS stores the last row's number, so 24 means 25 rows. Without an EGA byte, 25 rows are
  // assumed, and a zero column count is read as 80.
  uint16_t rows = ega != 0 ? static_cast<uint16_t>(platform::bda_byte(platform::kBdaRowsMinusOne) + 1) : 25;
  return {columns == 0 ? uint16_t{80} : columns, rows, platform::bda_word(platform::kBdaPageStart)};
}

// The part of a rectangle on the screen, row by row, with its place in the
// caller's buffer; an inverted rectangle has no rows.
template <typename Move>
void walk_rect(int16_t left, int16_t top, int16_t right, int16_t bottom, Move move) {
  if (right < left || bottom < top) return;
  Screen s = current_screen();
  // The width is taken before clipping because the buffer holds the full rectangle. With left -2
  // and right 5 a buffer row has 8 cells, and screen column 0 comes from index 2.
  int width = right - left + 1;
  int first_col = std::max<int>(left, 0), last_col = std::min<int>(right, s.columns - 1);
  int first_row = std::max<int>(top, 0), last_row = std::min<int>(bottom, s.rows - 1);
  if (first_col > last_col || first_row > last_row) return;
  // Two bytes per cell: with 80 columns, column 5 of row 1 lies 170 bytes past the page start.
  auto offset = [&](int col, int row) { return static_cast<uint16_t>(s.page_start + 2 * (row * s.columns + col)); };
  auto buffer_at = [&](int col, int row) { return static_cast<size_t>((row - top) * width + (col - left)); };
  // When the rectangle spans exactly the screen width, its rows adjoin in both the buffer and
  // video memory, so a single move covers them all.
  if (first_col == 0 && last_col == s.columns - 1 && width == s.columns) {
    move(static_cast<uint16_t>(width * (last_row - first_row + 1)), offset(0, first_row), buffer_at(0, first_row));
    return;
  }
  for (int row = first_row; row <= last_row; ++row)
    move(static_cast<uint16_t>(last_col - first_col + 1), offset(first_col, row), buffer_at(first_col, row));
}

// An Everex mode leaves no picture behind in video memory: its banks are
// cleared before the next mode.
void clear_everex_banks() {
  if (vga_hicolor_chip != HICOLOR_EVEREX && vga_hicolor_chip != HICOLOR_EVEREX_256) return;
  // The number is that of the last bank, inclusive: 11 banks are cleared for 800x600, 12 for
  // 1024x768 and 10 otherwise.
  uint16_t last = vga_max_resolution == VGA_RES_800X600 ? 10 : vga_max_resolution == VGA_RES_1024X768 ? 11 : 9;
  for (uint16_t bank = 0; bank <= last; ++bank) svga_everex_clear_bank(bank);
}

}  // namespace

void console_set_video_mode(uint16_t mode, uint16_t page) {
  // Has to come before the BIOS call, while the Everex mode is still the current one.
  clear_everex_banks();
  // Masking the mode leaves AH at 0, the BIOS function that sets a mode. The page goes in BH.
  vga_int10(static_cast<uint16_t>(mode & 0xFF), static_cast<uint16_t>(page << 8));
  vga_hicolor_mode_set = 0;
}

void console_get_video_mode(uint16_t* mode, uint16_t* page) {
  platform::Registers r = vga_int10(0x0F00);
  *mode = platform::reg_low(r.ax);
  *page = platform::reg_high(r.bx);
}

void console_set_cursor(uint16_t column, uint16_t row) {
  // Function 0Fh returns the active page in BH, and the cursor is placed on that page. DX packs
  // the position: row 10, column 5 is 0x0A05.
  platform::Registers r = vga_int10(0x0F00);
  vga_int10(0x0200, static_cast<uint16_t>(platform::reg_high(r.bx) << 8), 0,
            static_cast<uint16_t>((row & 0xFF) << 8 | (column & 0xFF)));
}

void console_get_cursor(uint16_t* column, uint16_t* row) {
  platform::Registers r = vga_int10(0x0F00);
  r = vga_int10(0x0300, static_cast<uint16_t>(platform::reg_high(r.bx) << 8));
  *column = platform::reg_low(r.dx);
  *row = platform::reg_high(r.dx);
}

// The buffer needs room for the whole rectangle, including parts off the screen; the cells for
// those parts are left unwritten. The cursor is stored even when no cell is visible.
void console_save_rect(int16_t left, int16_t top, int16_t right, int16_t bottom, uint16_t* buffer, uint16_t* column,
                       uint16_t* row) {
  console_get_cursor(column, row);
  walk_rect(left, top, right, bottom,
            [buffer](uint16_t count, uint16_t offset, size_t at) { console_get_cells(count, offset, buffer + at); });
}

void console_restore_rect(int16_t left, int16_t top, int16_t right, int16_t bottom, const uint16_t* buffer,
                          int16_t column, int16_t row) {
  // A negative column or row leaves the cursor where it is. The rectangle must be the one given
  // when saving, since its width sets the buffer's row length.
  if (column >= 0 && row >= 0) console_set_cursor(static_cast<uint16_t>(column), static_cast<uint16_t>(row));
  walk_rect(left, top, right, bottom,
            [buffer](uint16_t count, uint16_t offset, size_t at) { console_put_cells(count, offset, buffer + at); });
}

// The offset is in bytes from the start of the text segment, page start included, while count is
// in two-byte cells. A count of 0 copies nothing.
void console_put_cells(uint16_t count, uint16_t offset, const uint16_t* source) {
  move_cells<true>(count, offset, source);
}

void console_get_cells(uint16_t count, uint16_t offset, uint16_t* destination) {
  move_cells<false>(count, offset, destination);
}
