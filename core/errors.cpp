#include "core/errors.h"

#include <algorithm>
#include <array>

bool error_code_is_known(int code) {
  // Numbers the table leaves out are never produced.
  static constexpr std::array<int, 10> kGaps = {-18, -19, -20, -22, -26, -28, -35, -37, -39, -61};
  if (code == ERR_OK) return true;
  if (code < ERR_TRUNCATED || code > -1) return false;
  return std::find(kGaps.begin(), kGaps.end(), code) == kGaps.end();
}
