// The TARGA board's registers as the driver programs them, with their
// shadows in targa_board and targa_ext_regs, and the waits on its status.
#pragma once
#include <cstdint>

void targa_set_control(uint16_t value);
void targa_set_control_bit14(uint16_t on);
void targa_set_mode_field(uint16_t value);
void targa_set_display_mode(uint16_t value);
void targa_set_page(int16_t page);
void targa_set_page_bit(uint16_t page);
void targa_set_control_bits1_5(uint16_t value);
void targa_set_control_bit6(uint16_t value);
void targa_set_control_bit7(uint16_t value);
void targa_set_reg402_low(uint16_t value);
void targa_set_reg402_high(uint16_t value);
void targa_set_reg403(uint16_t value);
void targa_set_mem_control(uint16_t value);
void targa_write_crtc(uint16_t reg, uint16_t value);
void targa_load_crtc_table();
void targa_set_vertical_window(int first, int last);
void targa_set_horizontal_timing(uint16_t start, uint16_t end);
void targa_set_start_address(const uint32_t* address);
void targa_set_timing(uint16_t e);
void targa_select_register(uint16_t reg);
void targa_write_reg(uint16_t reg, uint16_t value);
void targa_set_control_low2(uint16_t value);
void targa_set_reg3_mode(uint16_t value);
void targa_set_reg4(uint16_t value);
void targa_set_reg5(uint16_t value);
void targa_set_reg6_low(uint16_t value);
void targa_set_reg6_high(uint16_t value);

// Control-word bits set or cleared, then written.
void targa_control_bits(uint16_t mask, bool on);

// 0 when the status completed a blank within the budget, else -1.
int16_t targa_wait_vblank();
// The field bit once two reads agree (or after 20 more reads).
int16_t targa_wait_toggle();
// The port's value once two reads agree, at most 20 reads after the first.
uint8_t targa_read_port_stable(uint16_t port);
