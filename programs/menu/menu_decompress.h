// Items 35 to 43 (odd): a KORV, JFIF or JTIF file decompressed to a file.
#pragma once
#include <span>

#include "programs/menu/menu_session.h"

std::span<const MenuItem> menu_decompress_items();
