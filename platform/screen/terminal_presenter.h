// The screen in the terminal's alternate screen: text modes as text (code
// page 437 as UTF-8, attribute colours as true colour, the cursor where the
// text cursor is), graphics as half-block cells, two pixels a cell, fitted to
// the terminal's size. The TARGA board's picture, once a program starts the
// board, goes right of the screen or below it, where it shows larger, the
// text screen always whole beside it. The normal screen comes back at exit
// and on signals.
#pragma once
#include <memory>

#include "platform/screen/presenter.h"

namespace platform {

std::unique_ptr<Presenter> open_terminal_presenter();

}  // namespace platform
