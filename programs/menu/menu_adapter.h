// Items 47 to 49: what the display adapter can show, and the resolution and
// video memory settings that every later view uses.
#pragma once
#include <span>

#include "programs/menu/menu_session.h"

std::span<const MenuItem> menu_adapter_items();
