// The screen hub: takes the adapter's picture to the presenter chosen by
// IMGPC_SCREEN (window, terminal or none; by default the window where a
// graphical display is reachable, else the terminal when standard output is
// one, else none) and to the frame files of IMGPC_FRAMES. Nothing happens
// until a program has set a video mode, so batch programs keep their plain
// standard output. Pictures are rendered only when the adapter changed.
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
// Ends the screen: the last frame, the presenter closed (also run at exit).
void screen_shutdown();

void screen_reset();  // tests: presenter closed, frames numbered from 1, settings read again

}  // namespace platform
