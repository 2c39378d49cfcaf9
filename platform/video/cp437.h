// Code page 437, the PC's character set, as Unicode.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

char32_t cp437_to_unicode(uint8_t code);  // 0 gives a blank
void append_utf8(std::string& out, char32_t c);

}  // namespace platform
