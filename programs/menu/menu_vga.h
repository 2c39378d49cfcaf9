// The VGA items: the current image (21) or a file (23 to 31 odd) viewed on
// the VGA or SuperVGA screen, and the screen captured into screen.pcx (51).
#pragma once
#include <span>

#include "programs/menu/menu_session.h"

std::span<const MenuItem> menu_vga_items();
