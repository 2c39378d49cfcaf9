// IMGUNPACK's option: the output kind every file of a run is written in.
#pragma once
#include <cstdint>
#include <string>

#include "programs/utilities/option_result.h"

struct UnpackOptions {
  int16_t output_type;  // the decompress-to-file output kind
};

inline constexpr UnpackOptions kUnpackDefaults{2};  // 24-bit TGA

extern UnpackOptions unpack_options;

// text is the option after its "/", upper-cased. The first option word it
// starts with sets output_type; any other text changes nothing. Always
// OPTION_TAKEN.
OptionResult unpack_parse_option(const std::string& text);
