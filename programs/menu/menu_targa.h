// The TARGA board's items: the current image or a file viewed on the board
// (20, 22 to 30 even), the board's picture compressed (44), and the board's
// own display shown until a key (99, not listed in the menu).
#pragma once
#include <span>

#include "programs/menu/menu_session.h"

std::span<const MenuItem> menu_targa_items();
