// The video BIOS (int 10h) of the stand-in PC's adapters:
//   00h set mode (AL bit 7: keep video memory), 02h/03h cursor, 05h page,
//   0Eh teletype, 0Fh get mode (AL bit 7: memory kept), 1009h palette
//   registers and overscan to ES:DX (VGA), 12h BL=10h EGA information (EGA,
//   VGA), 1A00h display combination (VGA).
// It keeps the BIOS data area current. A function it does not have leaves
// every register unchanged; a family's extensions are asked first.
#pragma once
#include <cstdint>

#include "platform/bus/interrupts.h"
#include "platform/video/video_modes.h"

namespace platform {

// Hooks int 10h (after a family's hook) and sets the power-on mode.
void video_bios_install();
bool video_bios(Registers& r);

// The mode the adapter has by this number (the family's first, then its
// hi-colour DAC's), or null.
const VideoMode* video_mode_find(uint8_t number);
// Whether the adapter shows the mode's picture: a packed or direct-colour
// one must lie within video memory and within the reach of the family's
// bank registers.
bool video_mode_fits(const VideoMode& mode);
// Int 10h function 00h: false, and nothing changed, when there is no such
// mode or it does not fit.
bool video_bios_set_mode(uint8_t number, bool keep_memory);
// The same for a mode a family's own call sets (one int 10h function 00h
// does not reach), kept by the caller for as long as it is on; the caller
// has checked that it fits.
void video_bios_set_mode_to(const VideoMode& mode, bool keep_memory);
// What must happen before either sets a mode (the screen keeps the text it
// held); the machine wires it as it starts.
void video_bios_on_mode_set(void (*before)());
// True once a program has set a mode (the power-on mode does not count), or
// once the console took the screen: from then on DOS console output goes to
// the screen, and the screen shows.
bool video_bios_console_on_screen();
// The console takes the screen in the mode it is in, uncleared (a presenter
// shows the screen of a program that set no mode); false without an adapter.
bool video_bios_take_console();

// Int 10h function 0Eh on the active page; colour is the foreground of
// graphics modes.
void video_bios_teletype(uint8_t ch, uint8_t colour);
// Int 10h function 02h.
void video_bios_set_cursor(uint8_t page, uint8_t column, uint8_t row);

}  // namespace platform
