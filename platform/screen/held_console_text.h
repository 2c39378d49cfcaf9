// Console text that no screen shows while a presenter holds the terminal (a
// machine without a display adapter, whose TARGA board is shown): kept as
// it came, to follow on standard output once the terminal's normal screen is
// back (at exit, and on SIGINT, SIGTERM and SIGHUP).
#pragma once
#include <cstddef>
#include <string>

namespace platform {

void held_console_text_add(const char* text, size_t length);
// Writes what is kept to standard output, the first time it is called only;
// async-signal-safe.
void held_console_text_write();

std::string held_console_text_kept();  // tests: what would be written
void held_console_text_reset();        // tests: nothing kept, nothing written yet

}  // namespace platform
