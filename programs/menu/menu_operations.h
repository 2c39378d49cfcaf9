// Items 13 to 19 and 50: operations on the current image.
#pragma once
#include <span>

#include "programs/menu/menu_session.h"

std::span<const MenuItem> menu_operations_items();
