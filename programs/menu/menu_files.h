// Items 45 and 46: what a file holds, and a file converted to another format.
#pragma once
#include <span>

#include "programs/menu/menu_session.h"

std::span<const MenuItem> menu_files_items();
