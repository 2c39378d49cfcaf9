// IMGUNPACK's option: the output kind every file of a run is written in.
#pragma once
#include <cstdint>
#include <string>

struct UnpackOptions {
  int16_t output_type;  // the decompress-to-file output kind
};

inline constexpr UnpackOptions kUnpackDefaults{2};  // 24-bit TGA

extern UnpackOptions unpack_options;

// text is the option after its "/", upper-cased. The first option word it
// starts with sets output_type; any other text changes nothing. Always 1.
int unpack_parse_option(const std::string& text);
