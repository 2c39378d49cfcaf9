/*
 * Parses a signed decimal number digit by digit, stopping at the first other character.
 */
#include "core/decimal_text.h"

#include <algorithm>

int32_t decimal_text_value(std::string_view text) {
  size_t i = text.find_first_not_of(" \t");
  if (i == std::string_view::npos) return 0;
  const bool negative = text[i] == '-';
  if (text[i] == '-' || text[i] == '+') ++i;
  int64_t value = 0;
  // Clamping at each digit keeps value * 10 far below the 64-bit limit.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), INT32_MAX);
  return static_cast<int32_t>(negative ? -value : value);
}
