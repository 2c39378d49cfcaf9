// The TARGA board driver: start-up from the TARGA and TARGASET settings,
// display control, and the mapping of a board pixel to a page and an offset
// of the board's 32 KB memory window. Board lines count from the bottom.
#pragma once
#include <array>
#include <cstdint>

#include "core/errors.h"

inline constexpr int16_t TARGA_DEPTH_8DAC = -8;
inline constexpr int16_t TARGA_DEPTH_DETECT = -1;

struct TargaBoard {
  uint16_t memory_segment;
  uint16_t io_base;
  uint16_t bytes_per_pixel;  // of a row handed to the board: 1, 2, 3 or 4
  uint16_t pixels_per_512_bits;
  uint16_t memory_bits;   // per pixel in board memory: 8, 16 or 32
  uint16_t memory_words;  // memory_bits / 16: the pixel-to-byte shift
  uint16_t control_word;  // mirror of base + C00h
  uint16_t display_mode;  // control-word bits 3-5
  int16_t page;           // mirror of base + 802h; -1 before the first write
  uint16_t control_byte;  // shadow of base + 0 (boards other than 8dac)
  uint16_t reg402;
  uint32_t start_address;
  int16_t bits_per_pixel;  // 8, 16, 24, 32 or TARGA_DEPTH_8DAC
  int16_t x_shift;
  int16_t y_shift;
  uint16_t display_lines;
  uint16_t interlace;  // CRT controller register 20
  uint16_t setting_g;
  uint16_t setting_c;
  uint16_t setting_h;
  uint16_t setting_s;
  uint16_t setting_r;
  uint16_t setting_bv;
  uint16_t setting_e;
  uint16_t timing;
  std::array<uint16_t, 21> crtc_shadow;
};

// The extra registers of an 8dac board.
struct TargaExtRegs {
  uint16_t dac8;
  uint16_t reg5;
  uint16_t reg4;
  uint16_t reg3_mode;
  uint16_t control;  // base + 0: bits 0-1 state, bit 3 set while E is 0, bits 4-7 the selected register
  uint16_t reg6_low;
  uint16_t reg6_high;
  uint16_t l_flag;
  uint16_t selected_register;
  uint16_t l_value;
};

// Null until targa_init has run.
extern TargaBoard* targa_board;
extern TargaExtRegs* targa_ext_regs;
extern uint16_t targa_saved_mode;
// The board's picture: what its monitor shows, and all that is ever written.
inline constexpr int16_t TARGA_SCREEN_WIDTH = 512;
inline constexpr int16_t TARGA_SCREEN_HEIGHT = 480;

// The board's screen geometry for the codec.
extern int16_t targa_screen_width;
extern int16_t targa_screen_height;
extern int16_t targa_screen_x;
extern int16_t targa_screen_y;

// True when the board signals ready.
bool targa_open();
void targa_close();
// bits: 8, 16, 24, 32, TARGA_DEPTH_8DAC, or TARGA_DEPTH_DETECT. False when
// the board never signals ready.
bool targa_init(int16_t bits);
// True after a targa_init that found the board ready.
bool targa_is_open();

void targa_restore();
void targa_display_on();
void targa_display_setup();
void targa_display_pulse();
void targa_sync_display();
void targa_show_begin();
void targa_show_end();
// No program calls it; it is part of the library.
ErrorCode targa_unsupported(int16_t kind);  // ERR_UNSUPPORTED

// buffer -1: the current display mode.
void targa_map_address(uint16_t* offset, int16_t* page, int16_t x, int16_t y, int16_t buffer);
// Pixels first_x..last_x of line y from source (bytes_per_pixel each),
// clipped to the board's picture: nothing off it is written, in x or in y.
// A 24-bit board gets B, G, R, 0.
void targa_write_line(const uint8_t* source, int16_t first_x, int16_t last_x, int16_t y, int16_t buffer);
// Maps (x, y), selects its page and gives the pixels of count that lie in
// the line and the window from there (0 when count is not above 0).
int targa_line_span(uint16_t* offset, int16_t x, int count, int16_t y, int16_t buffer);

void targa_driver_reset();  // tests: no board started
