// What a utility's option parser makes of one option.
#pragma once
#include <cstdint>

// clang-format off: it reads the attribute as the start of a braced list
enum [[nodiscard]] OptionResult : int16_t{
    OPTION_REJECTED = -2,  // a value out of range: the program prints its usage and "BAD COMMAND"
    OPTION_TAKEN = 1,
};
// clang-format on
