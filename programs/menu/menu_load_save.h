// Items 1 to 11: load the current image from a file, save it to one.
#pragma once
#include <span>

#include "programs/menu/menu_session.h"

std::span<const MenuItem> menu_load_save_items();
