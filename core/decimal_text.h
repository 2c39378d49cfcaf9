// The decimal numbers the programs read from their options and answers.
#pragma once
#include <cstdint>
#include <string_view>

// Leading blanks and tabs, an optional sign, then digits up to the first
// other character; no digits give 0. Read in 32 bits, saturating, so a long
// number stays out of range instead of wrapping into it.
int32_t decimal_text_value(std::string_view text);
