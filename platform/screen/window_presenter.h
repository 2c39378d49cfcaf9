// The screen in an SDL window at an integer scale (IMGPC_SCALE, else 4,
// lowered until the window fits the display), moved wholly onto the display
// when it would stand out of it. Its keys go to the same key
// queue as the terminal's; closing it, or Ctrl-C in it, ends the program as
// Ctrl-C at the terminal does. The TARGA board's picture gets a second
// window, "imgpc-targa", at the same scale rule.
#pragma once
#include <memory>

#include "platform/screen/presenter.h"

namespace platform {

// Null when no graphical display can be reached.
std::unique_ptr<Presenter> open_window_presenter();

}  // namespace platform
