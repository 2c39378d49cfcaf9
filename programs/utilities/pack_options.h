// IMGPACK's options: output format, quality factor and palette choice that
// every file of a run is compressed with.
#pragma once
#include <cstdint>
#include <string>

#include "programs/utilities/option_result.h"

struct PackOptions {
  int16_t compress_format;  // 0 KORV to 6 KORV 4:2:2 JTIF
  int16_t qfactor;          // 1 to 255, or a preset -1 to -9
  int16_t save_palette;     // 1: store the VGA palette in a KORV file
};

inline constexpr PackOptions kPackDefaults{0, -1, 0};  // KORV, preset PQ1, no palette

extern PackOptions pack_options;

// text is the option after its "/", upper-cased: one of the option words,
// matched whole, or a quality factor of 1 to 255; OPTION_REJECTED for any other.
OptionResult pack_parse_option(const std::string& text);
