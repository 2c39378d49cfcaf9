// The stand-in PC's keyboard: one key queue behind BIOS int 16h and DOS
// console input. Keys come from a script (IMGPC_KEYS), else from the terminal
// in raw mode, else from standard input. A key is a BIOS word: scan code in
// the high byte, character in the low byte (0 for extended keys).
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

inline constexpr uint16_t KEY_ENTER = 0x1C0D;
inline constexpr uint16_t KEY_ESC = 0x011B;
inline constexpr uint16_t KEY_BACKSPACE = 0x0E08;
inline constexpr uint16_t KEY_TAB = 0x0F09;

// int 16h function 01h: the waiting key, left in the queue; nothing when none.
std::optional<uint16_t> bios_key_peek();
// int 16h function 00h: waits for a key and takes it.
uint16_t bios_key_read();
// DOS function 08h: a character without echo; an extended key gives 0, then its scan code.
uint8_t dos_console_read();

// Parses the key-script notation: characters stand for themselves; {Enter},
// {Esc}, {Backspace}, {Tab}, {Space}, {F1}..{F10}, {Up}, {Down}, {Left},
// {Right}, {Home}, {End}, {PgUp}, {PgDn}, {Ins}, {Del} name keys; {{ is "{".
// Nothing when the text has an unknown name.
std::optional<std::u16string> parse_key_script(const std::string& script);

// A key from another source of the same keyboard (a window).
void keyboard_push_key(uint16_t key);
// A timed key wait's pause between polls: on the real clock sleeps up to
// max_ms (at most 50) or until a key may have come; nothing on the virtual
// clock, whose time moves only with the polls.
void keyboard_idle(uint32_t max_ms);

// Tests: replace the key source with a script (no terminal, no stdin).
void keyboard_set_script(const std::string& script);
void keyboard_reset();

}  // namespace platform
