// The compression items: 12 (the current image) and 34 to 42 (a file), with
// their dialogue of format, Qfactor and palette.
#pragma once
#include <span>

#include "programs/menu/menu_session.h"

std::span<const MenuItem> menu_compress_items();
