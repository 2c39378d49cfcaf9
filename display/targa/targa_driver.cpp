/*
 * Drives one Targa board: sets it up, switches its display on and off, and copies pixel lines into
 * its memory. Initialising fills the shared board and register records from defaults, TARGASET,
 * TARGA and the probe, then programs the registers from them. Everything later reads those records
 * through two global pointers, so initialising has to come first. Drawing turns x and y into a
 * page and an offset in a 32 KB window, selects the page and copies the pixels.
 */
#include "display/targa/targa_driver.h"

#include <algorithm>
#include <array>

#include "core/errors.h"
#include "display/targa/targa_pixels.h"
#include "display/targa/targa_probe.h"
#include "display/targa/targa_registers.h"
#include "display/targa/targa_settings.h"
#include "platform/bus/address_space.h"

// Null until set_defaults points it at board_instance, and again after targa_driver_reset; the
// record is static, so nobody frees it.
TargaBoard* targa_board = nullptr;
TargaExtRegs* targa_ext_regs = nullptr;
uint16_t targa_saved_mode = 0;
int16_t targa_screen_width = TARGA_SCREEN_WIDTH;
int16_t targa_screen_height = TARGA_SCREEN_HEIGHT;
int16_t targa_screen_x = 0;
int16_t targa_screen_y = 0;

namespace {

constexpr uint16_t kDefaultBase = 0x220;
constexpr uint16_t kDefaultSegment = 0xA000;
// Offsets in the memory window run from 0 to 7FFFh.
constexpr uint16_t kWindowMask = 0x7FFF;
constexpr int kLineCentre = 140;
constexpr int kFirstLine = 20;
constexpr int kLastLine = 261;

TargaBoard board_instance;
TargaExtRegs ext_instance;
// Kept apart from the pointers, which are set even when the board then fails to answer;
// targa_is_open needs both.
bool board_ready = false;

bool is_depth(int16_t bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32 || bits == TARGA_DEPTH_8DAC; }
bool is_8dac() { return targa_board->bits_per_pixel == TARGA_DEPTH_8DAC; }
// Pixels a line of board memory holds in the current display mode.
int line_pixels() { return targa_board->display_mode <= 3 ? 512 : 256; }

// Overwrites both records whole, so nothing from an earlier initialisation carries over.
void set_defaults() {
  targa_board = &board_instance;
  targa_ext_regs = &ext_instance;
  board_instance = TargaBoard{};
  ext_instance = TargaExtRegs{};
  TargaBoard& b = board_instance;
  b.bits_per_pixel = TARGA_DEPTH_DETECT;
  b.display_lines = 200;
  b.setting_s = 4;
  b.setting_c = 16;
  b.setting_h = 16;
  b.page = -1;
  ext_instance.reg5 = 50;
  ext_instance.reg4 = 50;
  ext_instance.control = 2;
  ext_instance.l_value = 3;
}

// The board's settings changed by TARGASET; the depth TARGASET asks for,
// else bits.
int16_t read_targaset(int16_t bits) {
  TargaBoard& b = *targa_board;
  TargaExtRegs& x = *targa_ext_regs;
  // The current values go in and the results are copied back, so the defaults must be set before
  // this call. The depth is returned, not stored, because choose_depth still has to weigh it.
  const TargaSettings s = targa_read_targaset({bits, b.x_shift, b.y_shift, b.display_lines, b.setting_g, b.interlace,
                                               b.setting_c, b.setting_s, b.setting_h, b.setting_r, b.setting_bv,
                                               b.setting_e, x.reg5, x.reg4, x.l_flag, x.l_value});
  b.x_shift = s.x_shift;
  b.y_shift = s.y_shift;
  b.display_lines = s.display_lines;
  b.setting_g = s.setting_g;
  b.interlace = s.interlace;
  b.setting_c = s.setting_c;
  b.setting_s = s.setting_s;
  b.setting_h = s.setting_h;
  b.setting_r = s.setting_r;
  b.setting_bv = s.setting_bv;
  b.setting_e = s.setting_e;
  x.reg5 = s.reg5;
  x.reg4 = s.reg4;
  x.l_flag = s.l_flag;
  x.l_value = s.l_value;
  return s.depth;
}

// The depth from the argument, TARGASET, TARGA or the probe.
int16_t choose_depth(int16_t bits) {
  TargaBoard& b = *targa_board;
  int16_t depth = read_targaset(bits);
  b.timing = b.setting_e;
  // A valid depth from the caller beats the one from TARGASET.
  if (is_depth(bits)) depth = bits;
  b.io_base = kDefaultBase;
  b.memory_segment = kDefaultSegment;
  // Without usable TARGA switches the probe may fill in depth, port and segment together. With
  // them the board is asked for its memory type only if the depth is still open and both addresses
  // are in range.
  if (!targa_read_switches(&b.io_base, &b.memory_segment)) targa_probe_board(&depth, &b.io_base, &b.memory_segment);
  else if (depth == TARGA_DEPTH_DETECT && targa_switches_in_range(b.io_base, b.memory_segment))
    depth = targa_memory_type(b.io_base, b.memory_segment);
  // A depth still unknown here becomes 16.
  return is_depth(depth) ? depth : 16;
}

// memory_bits is what a pixel takes on the board, bytes_per_pixel what it takes in the caller's
// data; they differ at 24 bits, with 32 bits against 3 bytes.
void set_memory_layout(int16_t depth) {
  TargaBoard& b = *targa_board;
  b.bits_per_pixel = depth;
  targa_ext_regs->dac8 = depth == TARGA_DEPTH_8DAC;
  switch (depth) {
    case 16: b.memory_bits = 16, b.bytes_per_pixel = 2; break;
    case 24: b.memory_bits = 32, b.bytes_per_pixel = 3; break;
    case 32: b.memory_bits = 32, b.bytes_per_pixel = 4; break;
    default: b.memory_bits = 8, b.bytes_per_pixel = 1; break;
  }
  b.pixels_per_512_bits = static_cast<uint16_t>(512 / b.memory_bits);
  // Comes out as 0, 1 or 2 for 8, 16 or 32 bits, so it also serves as a shift: 1 << memory_words
  // is the bytes per pixel on the board.
  b.memory_words = static_cast<uint16_t>(b.memory_bits / 16);
}

// The displayed lines centred on line 140, moved by y_shift within 20..261.
void set_vertical_window() {
  TargaBoard& b = *targa_board;
  // 200 lines give 140 - 100 = 40 to 240. A y_shift of 10 moves that to 30..230, one of -10 to
  // 50..250.
  int first = kLineCentre - (b.display_lines >> 1);
  int last = first + b.display_lines;
  int shift = b.y_shift;
  if (shift > 0) {
    first -= shift;
    if (first < kFirstLine) {
      shift = kFirstLine - first;
      first = kFirstLine;
    }
    last -= shift;
  } else if (shift < 0) {
    last -= shift;
    if (last > kLastLine) {
      shift = kLastLine - last;
      last = kLastLine;
    }
    first -= shift;
  }
  b.y_shift = static_cast<int16_t>(std::clamp(shift, int{INT16_MIN}, int{INT16_MAX}));
  targa_set_vertical_window(first, last);
}

void program_board() {
  TargaBoard& b = *targa_board;
  targa_set_reg402_high(b.setting_s);
  targa_set_reg402_low(b.setting_h);
  targa_set_control_bits1_5(b.setting_c);
  targa_set_control((b.setting_g & 1) != 0 ? 0x8001 : 0x0001);
  targa_set_page_bit(0);
  targa_set_display_mode(b.interlace);
  targa_load_crtc_table();
  targa_set_timing(b.timing);
  set_vertical_window();
  // These registers are written for the 8-bit DAC depth alone, so set_memory_layout must have
  // stored the depth before.
  if (is_8dac()) {
    TargaExtRegs& x = *targa_ext_regs;
    targa_set_control_bit7(b.setting_bv);
    targa_set_reg5(x.reg5);
    targa_set_reg4(x.reg4);
    targa_set_reg6_low(x.reg6_low);
    targa_set_reg6_high(x.reg6_high);
    targa_set_reg3_mode(x.reg3_mode);
  }
  targa_set_mem_control(0);
  targa_set_control_bit6(b.setting_r);
  targa_set_control_bit7(b.setting_bv);
  // The default 200 lines give 56.
  targa_set_reg403(static_cast<uint16_t>(256 - b.display_lines));
}

// One sequence for both states: setup decides how the 3000h bits are left and adds the 8000h bit.
// It begins with a wait for vertical blank, so the switch does not start in mid-picture.
void display_on_or_setup(bool setup) {
  targa_wait_vblank();
  targa_set_display_mode(targa_board->interlace);
  targa_control_bits(0x3000, setup);
  if (targa_board->memory_bits == 32) targa_set_page_bit(0);
  if (is_8dac()) targa_set_control_low2(2);
  if (setup) targa_control_bits(0x8000, true);
}

}  // namespace

// The order is fixed: the later steps use the pointers set_defaults sets, and program_board reads
// the layout. Success means that the final wait saw a vertical blank; the reader display is told
// the result either way.
bool targa_init(int16_t bits) {
  set_defaults();
  set_memory_layout(choose_depth(bits));
  program_board();
  board_ready = targa_wait_vblank();
  targa_reader_display_install(board_ready);
  return board_ready;
}

bool targa_open() {
  if (!targa_init(TARGA_DEPTH_DETECT)) return false;
  targa_set_control(1);
  targa_display_on();
  targa_screen_width = TARGA_SCREEN_WIDTH;
  targa_screen_height = TARGA_SCREEN_HEIGHT;
  targa_screen_x = 0;
  targa_screen_y = 0;
  return true;
}

void targa_close() { targa_restore(); }

bool targa_is_open() { return targa_board != nullptr && board_ready; }

// Reads the board record, so it needs an earlier targa_init. The resync is for the 8-bit DAC depth
// with l_flag set to 1.
void targa_restore() {
  targa_control_bits(0x0003, false);
  if (is_8dac() && targa_ext_regs->l_flag == 1) targa_sync_display();
}

void targa_display_on() { display_on_or_setup(false); }
void targa_display_setup() { display_on_or_setup(true); }

void targa_display_pulse() {
  int16_t t = targa_wait_toggle();
  uint16_t mode = targa_board->display_mode;
  // Modes above 1 hold bit 14 for one blank, modes 0 and 1 for two. The extra wait before it,
  // taken or not according to the toggle, makes the pulse start in the same phase.
  if (mode > 1) {
    if ((mode & 1) == t) targa_wait_vblank();
    targa_wait_vblank();
    targa_set_control_bit14(1);
    targa_wait_vblank();
    targa_set_control_bit14(0);
  } else {
    if (t == 0) targa_wait_vblank();
    targa_wait_vblank();
    targa_set_control_bit14(1);
    targa_wait_vblank();
    targa_wait_vblank();
    targa_set_control_bit14(0);
  }
}

void targa_sync_display() {
  targa_wait_vblank();
  targa_control_bits(0x8000, true);
  // Saved and put back around the mode change, so the mode taken from l_value (3 by default) does
  // not replace the board's interlace setting.
  uint16_t interlace = targa_board->interlace;
  targa_set_display_mode(targa_ext_regs->l_value & 3);
  targa_board->interlace = interlace;
  targa_set_control_low2(0);
}

void targa_show_begin() {
  // Taken before targa_display_setup, which sets another display mode; targa_show_end puts it
  // back.
  targa_saved_mode = targa_board->display_mode;
  targa_display_setup();
}

void targa_show_end() {
  targa_display_pulse();
  targa_set_control_bit14(1);
  targa_display_on();
  // Comes last because targa_display_on sets the mode from interlace and would overwrite the saved
  // one.
  targa_set_mode_field(targa_saved_mode);
}

ErrorCode targa_unsupported(int16_t) { return ERR_UNSUPPORTED; }

// With 16-bit pixels in mode 0, x = 10 and y = 130 give address 2 * 512 + 10 = 1034, so offset
// 2068, and page 130 >> 5 = 4.
void targa_map_address(uint16_t* offset, int16_t* page, int16_t x, int16_t y, int16_t buffer) {
  const TargaBoard& b = *targa_board;
  int mode = b.display_mode;
  // With buffer -1 the low bits of the mode itself choose the buffer. Modes 2 and 3 have two
  // buffers of 256 lines, modes above 3 have four with 256-pixel lines, and modes 0 and 1 ignore
  // the choice.
  int select = buffer == -1 ? mode : buffer;
  uint32_t address;
  uint32_t p;
  if (mode <= 3) {
    address = uint32_t(y & 0x7F) << 9 | (x & 0x1FF);
    p = mode <= 1 ? (y & 0x1FF) : (uint32_t(select & 1) << 8 | (y & 0xFF));
  } else {
    address = uint32_t(y & 0xFF) << 8 | (x & 0xFF);
    p = (uint32_t(y & 0xFE) >> 1) | uint32_t(select & 3) << 7;
  }
  *offset = static_cast<uint16_t>((address << b.memory_words) & kWindowMask);
  *page = static_cast<int16_t>(p >> (6 - b.memory_words));
}

// Selects the page as well as working out the offset, even for a count of 0 or less. The result
// may be shorter than count.
int targa_line_span(uint16_t* offset, int16_t x, int count, int16_t y, int16_t buffer) {
  const TargaBoard& b = *targa_board;
  int16_t page = 0;
  targa_map_address(offset, &page, x, y, buffer);
  targa_set_page(page);
  if (count <= 0) return 0;
  int line = line_pixels();
  int in_line = line - (x & (line - 1));
  int in_window = (kWindowMask + 1 - *offset) >> b.memory_words;
  return std::min({count, in_line, in_window});
}

void targa_write_line(const uint8_t* source, int16_t first_x, int16_t last_x, int16_t y, int16_t buffer) {
  const TargaBoard& b = *targa_board;
  if (y < 0 || y >= TARGA_SCREEN_HEIGHT) return;
  // Both ends are inclusive. A first_x of -5 skips 5 pixels, and source moves on by as many so
  // that the picture is cut, not shifted.
  int skipped = std::max(0, -int{first_x});
  int last = std::min(int{last_x}, std::min(int{TARGA_SCREEN_WIDTH}, line_pixels()) - 1);
  int count = last - (first_x + skipped) + 1;
  if (count <= 0) return;
  source += size_t(skipped) * b.bytes_per_pixel;
  uint16_t offset = 0;
  // One span is enough: the run is already cut to the line, and lines start at multiples of their
  // own length, so none crosses the window's end.
  int n = targa_line_span(&offset, static_cast<int16_t>(first_x + skipped), count, y, buffer);
  uint32_t memory_bytes = 1u << b.memory_words;
  if (b.bytes_per_pixel == memory_bytes) {
    platform::address_copy_in(b.memory_segment, offset, source, uint32_t(n) * memory_bytes);
    return;
  }
  // A 24-bit board keeps B, G, R and a fourth byte.
  std::array<uint8_t, 512 * 4> line{};
  // Copies 3 bytes into each 4-byte cell; the fourth stays 0 from the cleared array. n is at most
  // 512, which the array holds.
  for (int i = 0; i < n; ++i) std::copy_n(source + i * b.bytes_per_pixel, b.bytes_per_pixel, &line[i * memory_bytes]);
  platform::address_copy_in(b.memory_segment, offset, line.data(), uint32_t(n) * memory_bytes);
}

// Forgets the driver's state without writing to the board's registers; a later targa_init sets the
// pointers again.
void targa_driver_reset() {
  targa_board = nullptr;
  targa_ext_regs = nullptr;
  targa_saved_mode = 0;
  targa_screen_width = TARGA_SCREEN_WIDTH;
  targa_screen_height = TARGA_SCREEN_HEIGHT;
  targa_screen_x = 0;
  targa_screen_y = 0;
  board_ready = false;
  targa_reader_display_install(false);
}
