// The compression items: 12 (the current image) and 34 to 42 (a file), and
// the dialogue of format, Qfactor and palette that they share with item 44.
#pragma once
#include <span>

#include "programs/menu/menu_session.h"

std::span<const MenuItem> menu_compress_items();

// The compression dialogue's questions: the format, and the Qfactor (kept
// upper-cased in qfactor_text) as menu_parse_qfactor reads it.
int32_t menu_ask_compress_format();
int16_t menu_ask_qfactor(MenuSession& session);
