// The TARGA board's settings from the environment: TARGA gives the board's
// switch digits (I/O base and window segment), TARGASET letter settings.
#pragma once
#include <cstdint>

// 1 when TARGA is set (both written), 0 when it is not (both untouched).
int16_t targa_read_switches(uint16_t* io_base, uint16_t* segment);
// True for a place a board can be: I/O base 200h-2F0h, window 8000h-F000h.
bool targa_switches_in_range(uint16_t io_base, uint16_t segment);

// Reads TARGASET, when it is set, into the settings given.
void targa_read_targaset(int16_t* depth, int16_t* x_shift, int16_t* y_shift, uint16_t* display_lines,
                         uint16_t* setting_g, uint16_t* interlace, uint16_t* setting_c, uint16_t* setting_s,
                         uint16_t* setting_h, uint16_t* setting_r, uint16_t* setting_bv, uint16_t* setting_e,
                         uint16_t* reg5, uint16_t* reg4, uint16_t* l_flag, uint16_t* l_value);

// The number at text, saturated to 16 bits signed; *end is where it stops
// (text itself when nothing was read).
int16_t targa_env_number(const char* text, const char** end);
