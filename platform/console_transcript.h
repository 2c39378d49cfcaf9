// What the console wrote stays readable after the program ends. Each row of
// the text screen that the console (through the BIOS teletype) wrote on is
// kept once it leaves the screen: scrolled off its top, cleared by a mode
// set, or changed by anything but the console (cells copied over it). At the
// end the rows it wrote that still show follow. Rows come in the order the
// console first wrote on them, each once, as the screen showed them
// (trailing blanks cut; a row it only ended with a line feed is an empty
// line), and go to standard output once the terminal's normal screen is back
// (at exit, and on SIGINT, SIGTERM and SIGHUP). A row a program put back by
// copying cells (a saved menu screen) was not written by the console and
// does not come again.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Rows the console wrote that something else has changed since are kept
// (before the teletype acts, and at the screen's polls and waits).
void console_transcript_look();
// The teletype's side, on the active page of a text mode: it wrote a
// character or a line feed in a row; it scrolled the page up one row.
void console_transcript_wrote(uint8_t row);
void console_transcript_scrolled();
// Console text that no screen shows while a presenter holds the terminal (a
// machine without a display adapter), kept as it is.
void console_transcript_add(const char* text, size_t length);
// Before a mode set, which clears the screen: every row the console wrote is kept.
void console_transcript_screen_cleared();
// Writes what is kept, then the rows the console wrote that still show, to
// standard output, the first time it is called only; async-signal-safe.
void console_transcript_write();

std::string console_transcript_text();  // tests: what would be written
void console_transcript_reset();        // tests: nothing kept, nothing written yet

}  // namespace platform
