#include "programs/utilities/unpack_options.h"

#include <array>
#include <string_view>

UnpackOptions unpack_options = kUnpackDefaults;

namespace {

struct OutputWord {
  std::string_view word;
  int16_t output_type;
};

// Tested in this order; characters after a word are not looked at.
constexpr std::array<OutputWord, 12> kOutputWords = {{
    {"TGA8", 0},
    {"TGA16", 1},
    {"TGA24", 2},
    {"TGA32", 3},  // TGA, 8 to 32 bits
    {"TIF8", 7},
    {"TIF24", 8},  // TIFF
    {"BMP8", 5},
    {"BMP24", 24},  // Windows BMP
    {"PM8", 108},
    {"PM24", 124},  // OS/2 BMP
    {"PCX", 9},
    {"GIF", 10},
}};

}  // namespace

OptionResult unpack_parse_option(const std::string& text) {
  for (const OutputWord& w : kOutputWords) {
    if (text.starts_with(w.word)) {
      unpack_options.output_type = w.output_type;
      break;
    }
  }
  return OPTION_TAKEN;
}
