// What a program wrote stays readable after it ends, as words stay on a DOS
// PC's screen: the last text screen that held anything, its rows up to the
// cursor's, goes to standard output once the terminal's normal screen is
// back (at exit, and on SIGINT, SIGTERM and SIGHUP). A text screen that is
// blank up to its cursor, or a graphics mode, keeps the text screen before
// it. Only what the screen showed is kept: output from before a program set
// a video mode, or before a presenter showed the screen, went to standard
// output itself.
#pragma once
#include <string>

#include "platform/screen/screen_renderer.h"

namespace platform {

// The text that stays of a text screen: its rows up to the cursor's, trailing
// blanks cut, each ending in a line feed, the cursor's row left out when it
// is blank; empty when every one of them is blank.
std::string lasting_text(const TextScreen& text);

// Keeps the adapter's text screen when it changed since the last call and
// holds anything (the main thread's side).
void last_text_screen_note();
// Writes what is kept to standard output, the first time it is called only;
// async-signal-safe.
void last_text_screen_write();

std::string last_text_screen_kept();  // tests: what would be written
void last_text_screen_reset();        // tests: nothing kept, nothing written yet

}  // namespace platform
