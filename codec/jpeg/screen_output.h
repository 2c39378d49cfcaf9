// Decoding straight into display memory (the VGA or SuperVGA window, or the
// TARGA board's): where each decoded line of a band unit lies on the screen,
// which part of each MCU can be seen, and the copy of a converted MCU from
// the staging rows to its lines, each through the window the page-select
// callback shows, split where a line runs past the window's end.
//
// Lines count up from the bottom of the screen: the image's last line lies
// on line origin_y, top-down and bottom-up files alike, and its first column
// on column origin_x. A half-height image shows each stored row twice (the
// second time as the average with the next stored row of the band); an image
// reduced to fit the board drops the rows and columns decode_scale leaves out.
// Nothing is written past the screen's right edge or top.
#pragma once
#include <array>
#include <cstdint>

#include "codec/jpeg/codec_params.h"
#include "codec/jpeg/scan_drivers.h"

struct ScreenLine {
  bool shown;
  bool crosses;     // the line runs past the end of its window
  uint16_t offset;  // of the band's first screen column in the window
  uint16_t page;
};

struct ScreenBand {
  bool off_screen;  // this band and every later one lie above the screen
  bool any_shown;
  uint16_t row0;     // the first staging row that holds an image line
  uint16_t rows;     // staging rows from there that hold image lines
  uint16_t per_row;  // screen lines per staging row: 1, or 2 when doubled
  std::array<ScreenLine, 2 * JPEG_BAND_ROWS> lines;
  int32_t base_x;  // screen column of the line addresses
};

// The columns of one MCU that can be seen: their places in the staging rows,
// packed from screen column x on.
struct ScreenColumns {
  uint16_t count;
  int32_t x;
  std::array<uint8_t, 32> staged;
};

// Clears the staging rows, so that the fourth byte of a 4-byte pixel, which
// the converters leave alone, reaches the screen as 0.
void screen_output_start();
// The lines of the band unit at (jpeg_scan.block_x, jpeg_scan.block_y),
// whose image part is rect.
ScreenBand screen_band_lines(const BandUnitRect& rect);
// The visible columns of MCU k.
ScreenColumns screen_mcu_columns(const ScreenBand& band, const BandUnitRect& rect, uint16_t k);
// The MCU converted in the staging rows to its lines.
void screen_put_mcu(const ScreenBand& band, const ScreenColumns& columns);
