// DOS console output of the stand-in PC: standard output until a program
// sets a video mode or a presenter shows the screen, the screen (through the
// BIOS teletype) from then on, or a capture for tests.
#pragma once
#include <cstddef>
#include <string>

namespace platform {

void dos_console_out(char c);  // DOS function 06h; 07h rings the bell (BEL)
void dos_print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes bytes to standard output past the C library's buffer, all of them
// unless it fails; async-signal-safe.
void stdout_write_all(const char* data, size_t length);

// Tests: collect console output instead of writing it.
void console_capture_begin();
std::string console_capture_end();

}  // namespace platform
