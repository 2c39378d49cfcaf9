// The screen hub: takes the adapter's picture to the presenter chosen by
// IMGPC_SCREEN (window, terminal or none; by default the window where a
// graphical display is reachable, else the terminal when standard output is
// one, else none) and to the frame files of IMGPC_FRAMES. Nothing happens
// until a program has set a video mode or started the TARGA board, so batch
// programs keep their plain standard output. Pictures are rendered only when
// the adapter changed. Once a program ends, what its last text screen said
// (last_text_screen.h), or the text that no screen showed
// (held_console_text.h), follows on standard output, whatever the presenter.
#pragma once
#include <cstdint>

namespace platform {

// At a key poll: the presenter redraws (at most every 40 ms) and takes in
// its host events.
void screen_poll();
// At the start of a wait for a key or for time: the presenter redraws and a
// changed picture becomes a frame file.
void screen_wait_point();
// True when a presenter takes host events (window keys) that a key wait must
// pump while it sleeps.
bool screen_has_events();
// True when a presenter shows the screen: the console's text must go there,
// for standard output may be hidden behind it.
bool screen_shows_console();
// Before a program sets a video mode, which clears the text screen: the
// text it held is kept to stay readable after the program ends.
void screen_before_mode_set();
// Ends the screen: the last frame, the presenter closed. At exit this runs
// too, and then the last text screen is written to standard output.
void screen_shutdown();

void screen_reset();  // tests: presenter closed, frames numbered from 1, settings read again, no text kept

}  // namespace platform
