/*
 * Programs the board's registers and keeps shadows of them in targa_board and targa_ext_regs.
 * Several settings share one register, so a setter changes its own bits in the shadow and then
 * writes the whole value. CRT controller registers are reached through one port steered by
 * control-word bits, and the extra registers of an 8dac board through a selector in its control
 * byte. Port accesses go through out8, out16 and in8, which check the board's switches first. Both
 * structures must exist before the functions that use them are called.
 */
#include "display/targa/targa_registers.h"

#include <algorithm>
#include <array>
#include <utility>

#include "display/targa/targa_driver.h"
#include "display/targa/targa_settings.h"
#include "platform/bus/port_bus.h"

namespace {

constexpr uint16_t kControlByte = 0x000;
constexpr uint16_t kStartHigh2 = 0x002;
constexpr uint16_t kCrtcPort = 0x401;
constexpr uint16_t kReg402 = 0x402;
constexpr uint16_t kReg403 = 0x403;
constexpr uint16_t kMemControl = 0x800;
constexpr uint16_t kPageRegister = 0x802;
constexpr uint16_t kControlWord = 0xC00;
constexpr uint16_t kToggle = 0xC02;
constexpr int kStableReads = 20;
// Shared by both phases of targa_wait_vblank, and counted in settled readings, not single port
// reads.
constexpr int kBlankBudget = 20000;
constexpr int kFirstLine = 20;
constexpr int kLastLine = 261;

// Registers 0-5, 8-0Bh and 20 are absent because the timing, window and display mode functions set
// them.
constexpr std::array<std::pair<uint16_t, uint16_t>, 10> kCrtcStartTable = {{{6, 0},
                                                                            {7, 0x1FF},
                                                                            {0x0C, 0x14},
                                                                            {0x0D, 0x16},
                                                                            {0x0E, 0},
                                                                            {0x0F, 0x1FF},
                                                                            {0x10, 0},
                                                                            {0x11, 0},
                                                                            {0x12, 0},
                                                                            {0x13, 4}}};

TargaBoard& board() { return *targa_board; }
bool is_8dac() { return board().bits_per_pixel == TARGA_DEPTH_8DAC; }
uint16_t port(uint16_t offset) { return static_cast<uint16_t>(board().io_base + offset); }

// Switches that name no place a board can be reach no port: nothing answers
// there, and no other device's ports are touched.
bool board_reachable() { return targa_switches_in_range(board().io_base, board().memory_segment); }

void out8(uint16_t offset, uint16_t value) {
  if (board_reachable()) platform::port_out(port(offset), static_cast<uint8_t>(value));
}

void out16(uint16_t offset, uint16_t value) {
  if (board_reachable()) platform::port_out16(port(offset), value);
}

// An unreachable board reads as FFh, so targa_wait_vblank sees no zero and ends when its budget
// runs out.
uint8_t in8(uint16_t offset) { return board_reachable() ? platform::port_in(port(offset)) : 0xFF; }

void write_control_word() { out16(kControlWord, board().control_word); }

void set_word_bits(uint16_t& word, uint16_t mask, bool on) {
  word = on ? static_cast<uint16_t>(word | mask) : static_cast<uint16_t>(word & ~mask);
}

void control_byte_bits(uint16_t mask, uint16_t value) {
  board().control_byte = static_cast<uint16_t>((board().control_byte & ~mask) | (value & mask));
  out8(kControlByte, board().control_byte);
}

// Bit 2 goes with an odd display mode above 1 while register 20 is 2 or more.
void set_odd_mode_bit(uint16_t reg20) {
  uint16_t mode = board().display_mode;
  set_word_bits(board().control_word, 0x0004, reg20 >= 2 && mode > 1 && (mode & 1) != 0);
}

void write_start_high(uint16_t high) {
  out16(kControlByte, high);
  out16(kStartHigh2, high);
}

void write_ext_control() { out8(kControlByte, targa_ext_regs->control); }

void write_reg6() {
  targa_write_reg(6, static_cast<uint16_t>(targa_ext_regs->reg6_low | targa_ext_regs->reg6_high << 4));
}

// Reads until two reads agree in mask, at most kStableReads after the first.
uint8_t stable_read(uint16_t offset, uint8_t mask) {
  uint8_t value = in8(offset) & mask;
  for (int i = 0; i < kStableReads; ++i) {
    uint8_t next = in8(offset) & mask;
    if (next == value) break;
    value = next;
  }
  return value;
}

}  // namespace

void targa_control_bits(uint16_t mask, bool on) {
  set_word_bits(board().control_word, mask, on);
  write_control_word();
}

void targa_set_control(uint16_t value) {
  board().control_word = value;
  write_control_word();
}

void targa_set_control_bit14(uint16_t on) { targa_control_bits(0x4000, on != 0); }

// The shadow is complete before the wait, and the board gets the new word after it, even if the
// wait timed out. Value 3 puts 18h in the field, and bit 2 joins it when register 20 is at least
// 2.
void targa_set_mode_field(uint16_t value) {
  TargaBoard& b = board();
  b.display_mode = value & 7;
  b.control_word = static_cast<uint16_t>((b.control_word & ~0x0038) | b.display_mode << 3);
  set_odd_mode_bit(b.crtc_shadow[20]);
  targa_wait_vblank();
  write_control_word();
}

void targa_set_display_mode(uint16_t value) {
  TargaBoard& b = board();
  b.interlace = value & 3;
  targa_write_crtc(20, b.interlace);
  // Bit 2 depends on register 20 as well as on the mode, so it is worked out again and the word
  // written a second time.
  set_odd_mode_bit(b.interlace);
  write_control_word();
}

void targa_set_page(int16_t page) {
  // Skips the port write when the page is already selected; the starting mirror of -1 makes the
  // first request for page 0 go out.
  if (page == board().page) return;
  out8(kPageRegister, static_cast<uint16_t>(page));
  board().page = page;
}

void targa_set_page_bit(uint16_t page) {
  // Other memory depths ignore the call.
  if (board().memory_bits == 32) control_byte_bits(0x01, page);
}

void targa_set_control_bits1_5(uint16_t value) {
  board().setting_c = value & 0x1F;
  control_byte_bits(0x3E, static_cast<uint16_t>(board().setting_c << 1));
}

void targa_set_control_bit6(uint16_t value) {
  board().setting_r = value & 1;
  control_byte_bits(0x40, static_cast<uint16_t>(board().setting_r << 6));
}

void targa_set_control_bit7(uint16_t value) {
  board().setting_bv = value & 1;
  // On an 8dac board this bit lives in register 3 beside reg3_mode, so both are sent together:
  // mode 2 with bit 1 gives 60h. targa_set_reg3_mode builds the same value, and neither call loses
  // the other's part.
  if (is_8dac())
    targa_write_reg(3, static_cast<uint16_t>(((targa_ext_regs->reg3_mode & 3) | board().setting_bv << 2) << 4));
  else control_byte_bits(0x80, static_cast<uint16_t>(board().setting_bv << 7));
}

void targa_set_reg402_low(uint16_t value) {
  TargaBoard& b = board();
  b.setting_h = value & 0x1F;
  b.reg402 = static_cast<uint16_t>((b.reg402 & ~0x1F) | b.setting_h);
  out8(kReg402, b.reg402);
}

// Shares port 402h with the low five bits, which are kept: value 5 over a low part of 12h sends
// B2h.
void targa_set_reg402_high(uint16_t value) {
  TargaBoard& b = board();
  b.setting_s = value;
  b.reg402 = static_cast<uint16_t>((b.reg402 & 0x1F) | ((value << 5) & 0xE0));
  out8(kReg402, b.reg402);
}

void targa_set_reg403(uint16_t value) { out8(kReg403, value); }

void targa_set_mem_control(uint16_t value) { out16(kMemControl, value); }

// Port 401h takes the register number while control bit 6 is clear and the value while it is set.
// The value's ninth bit travels in control bit 7, which reaches the board with the second control
// write: 155h sets bit 7 and sends 55h. Registers beyond 20 are written but have no shadow.
void targa_write_crtc(uint16_t reg, uint16_t value) {
  TargaBoard& b = board();
  if (reg < b.crtc_shadow.size()) b.crtc_shadow[reg] = value;
  targa_control_bits(0x0040, false);
  out8(kCrtcPort, reg);
  set_word_bits(b.control_word, 0x0080, (value & 0x100) != 0);
  targa_control_bits(0x0040, true);
  out8(kCrtcPort, value);
}

void targa_load_crtc_table() {
  for (auto [reg, value] : kCrtcStartTable) targa_write_crtc(reg, value);
}

void targa_set_vertical_window(int first, int last) {
  first = std::max(first, kFirstLine);
  last = std::min(last, kLastLine);
  targa_write_crtc(2, static_cast<uint16_t>(first));
  targa_write_crtc(3, static_cast<uint16_t>(last));
  targa_write_crtc(0x0A, static_cast<uint16_t>(first));
  targa_write_crtc(0x0B, static_cast<uint16_t>(last));
}

void targa_set_horizontal_timing(uint16_t start, uint16_t end) {
  targa_write_crtc(0, start);
  targa_write_crtc(1, end);
  targa_write_crtc(8, start);
  targa_write_crtc(9, start);
}

// The high 16 bits are sent; the full address is kept so that targa_set_timing(0) can send it
// again.
void targa_set_start_address(const uint32_t* address) {
  board().start_address = *address;
  write_start_high(static_cast<uint16_t>(*address >> 16));
}

void targa_set_timing(uint16_t e) {
  TargaBoard& b = board();
  b.timing = e;
  if (e == 0) {
    // The result is unused: the read is made for the access itself, here at 800h and in the other
    // branch at 802h.
    in8(kMemControl);
    // x_shift moves both ends together, keeping them 100h apart: a shift of 3 gives 58h and 158h.
    targa_set_horizontal_timing(static_cast<uint16_t>(b.x_shift + 0x55), static_cast<uint16_t>(b.x_shift + 0x155));
    targa_write_crtc(4, 0x160);
    targa_write_crtc(5, 1);
    targa_set_start_address(&b.start_address);
  } else {
    in8(kPageRegister);
    targa_write_crtc(0, 0x40);
    targa_write_crtc(1, 0x16B);
    targa_write_crtc(4, 0x16B);
    targa_write_crtc(5, 0x11);
    // Sends 0 without changing start_address, so a later return to e = 0 restores the stored
    // start.
    write_start_high(0);
  }
  // Comes last because write_start_high also writes to base + 0, the port of the 8dac control
  // value.
  if (is_8dac()) {
    set_word_bits(targa_ext_regs->control, 0x08, e == 0);
    write_ext_control();
  }
}

// Keeps the low four control bits: selecting register 6 while they hold 9 sends 69h.
void targa_select_register(uint16_t reg) {
  TargaExtRegs& x = *targa_ext_regs;
  x.selected_register = reg & 0x0F;
  x.control = static_cast<uint16_t>((x.control & 0x0F) | x.selected_register << 4);
  write_ext_control();
}

void targa_write_reg(uint16_t reg, uint16_t value) {
  // The selection must come first, since port 402h passes its value to whichever register is
  // selected.
  targa_select_register(reg);
  out8(kReg402, value);
}

void targa_set_control_low2(uint16_t value) {
  TargaExtRegs& x = *targa_ext_regs;
  x.control = static_cast<uint16_t>((x.control & ~3) | (value & 3));
  write_ext_control();
}

void targa_set_reg3_mode(uint16_t value) {
  targa_ext_regs->reg3_mode = value & 3;
  targa_write_reg(3, static_cast<uint16_t>((targa_ext_regs->reg3_mode | board().setting_bv << 2) << 4));
}

void targa_set_reg4(uint16_t value) {
  targa_ext_regs->reg4 = value;
  targa_write_reg(4, value);
}

void targa_set_reg5(uint16_t value) {
  targa_ext_regs->reg5 = value;
  targa_write_reg(5, value);
}

void targa_set_reg6_low(uint16_t value) {
  targa_ext_regs->reg6_low = value & 7;
  write_reg6();
}

void targa_set_reg6_high(uint16_t value) {
  targa_ext_regs->reg6_high = value & 7;
  write_reg6();
}

uint8_t targa_read_port_stable(uint16_t port_number) {
  // Turning the port back into an offset lets in8 apply its reachability check.
  return stable_read(static_cast<uint16_t>(port_number - board().io_base), 0xFF);
}

int16_t targa_wait_toggle() { return stable_read(kToggle, 0x01); }

// Waits out any zeros in progress and then the non-zero run, so success comes as the counter
// returns to 0, at the start of a new blank. A call made in the middle of a blank does not accept
// that one.
bool targa_wait_vblank() {
  int budget = kBlankBudget;
  for (bool blank_first : {true, false}) {
    // First while the counter reads 0, then while it reads non-zero.
    for (;;) {
      if (budget-- == 0) return false;
      bool zero = targa_read_port_stable(port(kControlWord)) == 0;
      if (zero != blank_first) break;
    }
  }
  return true;
}
