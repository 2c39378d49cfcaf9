#include "platform/screen/keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string_view>

#include "platform/screen/clock.h"
#include "platform/dos/program_exit.h"
#include "platform/screen/screen.h"
#include "platform/host/signal_cleanup.h"
#include "platform/host/settings.h"

namespace platform {
namespace {

struct NamedKey {
  std::string_view name;
  uint16_t key;
};

constexpr std::array<NamedKey, 25> kNamedKeys = {{
    {"Enter", KEY_ENTER}, {"Esc", KEY_ESC},  {"Backspace", KEY_BACKSPACE},
    {"Tab", KEY_TAB},     {"Space", 0x3920}, {"F1", 0x3B00},
    {"F2", 0x3C00},       {"F3", 0x3D00},    {"F4", 0x3E00},
    {"F5", 0x3F00},       {"F6", 0x4000},    {"F7", 0x4100},
    {"F8", 0x4200},       {"F9", 0x4300},    {"F10", 0x4400},
    {"Up", 0x4800},       {"Down", 0x5000},  {"Left", 0x4B00},
    {"Right", 0x4D00},    {"Home", 0x4700},  {"End", 0x4F00},
    {"PgUp", 0x4900},     {"PgDn", 0x5100},  {"Ins", 0x5200},
    {"Del", 0x5300},
}};

enum class Source { kUnset, kScript, kTerminal, kStdin };

struct KeyboardState {
  Source source = Source::kUnset;
  std::deque<uint16_t> queue;
  bool input_ended = false;  // the source has nothing more to give
  int pending_scan = -1;     // second half of an extended key for DOS 08h
  bool raw_mode = false;
  termios saved_mode{};
};

KeyboardState& state() {
  static KeyboardState s;
  return s;
}

uint16_t key_of_char(unsigned char c) {
  if (c == '\n' || c == '\r') return KEY_ENTER;
  if (c == 27) return KEY_ESC;
  if (c == 127 || c == 8) return KEY_BACKSPACE;
  if (c == '\t') return KEY_TAB;
  return c;
}

void restore_terminal() {
  KeyboardState& s = state();
  if (s.raw_mode) tcsetattr(STDIN_FILENO, TCSANOW, &s.saved_mode);
  s.raw_mode = false;
}

void enter_raw_mode() {
  KeyboardState& s = state();
  if (tcgetattr(STDIN_FILENO, &s.saved_mode) != 0) return;
  termios raw = s.saved_mode;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
    s.raw_mode = true;
    static bool hooked = false;
    if (!hooked) {
      std::atexit(restore_terminal);
      signal_cleanup_add(restore_terminal);
    }
    hooked = true;
  }
}

void choose_source() {
  KeyboardState& s = state();
  if (s.source != Source::kUnset) return;
  if (auto script = setting_text("KEYS")) {
    keyboard_set_script(*script);
    return;
  }
  if (isatty(STDIN_FILENO)) {
    s.source = Source::kTerminal;
    enter_raw_mode();
  } else {
    s.source = Source::kStdin;
  }
}

bool stdin_ready(int timeout_ms) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  return poll(&p, 1, timeout_ms) > 0;
}

// The bytes a terminal sends after Esc for an extended key.
constexpr std::array<std::pair<std::string_view, uint16_t>, 12> kSequences = {{
    {"[A", 0x4800},
    {"[B", 0x5000},
    {"[D", 0x4B00},
    {"[C", 0x4D00},
    {"[H", 0x4700},
    {"[F", 0x4F00},
    {"[5~", 0x4900},
    {"[6~", 0x5100},
    {"[2~", 0x5200},
    {"[3~", 0x5300},
    {"OP", 0x3B00},
    {"OQ", 0x3C00},
}};
// How long the rest of a sequence may take to follow its Esc.
constexpr int kSequenceWaitMs = 30;

std::optional<uint16_t> sequence_key(std::string_view after_esc) {
  for (const auto& [code, key] : kSequences)
    if (code == after_esc) return key;
  return std::nullopt;
}

bool may_grow_into_sequence(std::string_view after_esc) {
  return std::any_of(kSequences.begin(), kSequences.end(),
                     [&](const auto& s) { return s.first.starts_with(after_esc); });
}

// One byte of standard input; false at its end.
bool read_byte(unsigned char& c) { return read(STDIN_FILENO, &c, 1) == 1; }

// A byte from the terminal as keys. After an Esc the bytes that follow within
// a moment are read one at a time while they may still be the rest of a key's
// sequence: a whole sequence is its key; else the Esc is a key of its own and
// the bytes after it keys too. Nothing more is read than that, so what a
// program leaves unread stays for the shell.
void terminal_key(unsigned char c, std::deque<uint16_t>& keys) {
  while (c == 27) {
    std::string after;
    bool came = true;  // false once the time for the next byte was up
    while (may_grow_into_sequence(after)) {
      unsigned char next;
      came = stdin_ready(kSequenceWaitMs) && read_byte(next);
      if (!came) break;
      after += static_cast<char>(next);
      if (auto key = sequence_key(after)) {
        keys.push_back(*key);
        return;
      }
    }
    keys.push_back(KEY_ESC);
    // The last byte, when no sequence goes on with it, may be an Esc that begins one.
    size_t plain = came ? after.size() - 1 : after.size();
    for (size_t i = 0; i < plain; ++i) keys.push_back(key_of_char(static_cast<unsigned char>(after[i])));
    if (!came) return;
    c = static_cast<unsigned char>(after.back());
  }
  keys.push_back(key_of_char(c));
}

// Moves what the host has for us into the queue; waits only when asked to.
void fill_queue(bool wait) {
  KeyboardState& s = state();
  choose_source();
  if (!s.queue.empty() || s.input_ended || s.source == Source::kScript) return;
  if (!wait && !stdin_ready(0)) return;
  unsigned char c;
  if (!read_byte(c)) {
    s.input_ended = true;
    return;
  }
  if (s.source == Source::kTerminal) terminal_key(c, s.queue);
  else s.queue.push_back(key_of_char(c));
}

[[noreturn]] void input_exhausted() {
  restore_terminal();
  std::fprintf(stderr, "stand-in PC: the program waits for a key, but keyboard input has ended\n");
  dos_exit(120);
}

}  // namespace

std::optional<std::u16string> parse_key_script(const std::string& script) {
  std::u16string keys;
  for (size_t i = 0; i < script.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(script[i]);
    if (c != '{') {
      keys.push_back(key_of_char(c));
      continue;
    }
    if (i + 1 < script.size() && script[i + 1] == '{') {
      keys.push_back('{');
      ++i;
      continue;
    }
    size_t close = script.find('}', i);
    if (close == std::string::npos) return std::nullopt;
    std::string_view name(script.data() + i + 1, close - i - 1);
    bool known = false;
    for (const NamedKey& k : kNamedKeys) {
      if (k.name == name) {
        keys.push_back(k.key);
        known = true;
      }
    }
    if (!known) return std::nullopt;
    i = close;
  }
  return keys;
}

std::optional<uint16_t> bios_key_peek() {
  screen_poll();
  fill_queue(false);
  KeyboardState& s = state();
  if (s.queue.empty()) {
    clock_poll_tick();
    return std::nullopt;
  }
  return s.queue.front();
}

uint16_t bios_key_read() {
  screen_wait_point();
  KeyboardState& s = state();
  bool window_keys = screen_has_events() && s.source != Source::kScript;
  fill_queue(!window_keys);
  while (window_keys && s.queue.empty()) {  // the window may give a key whatever standard input does
    keyboard_idle(50);
    fill_queue(false);
  }
  if (s.queue.empty()) input_exhausted();
  uint16_t key = s.queue.front();
  s.queue.pop_front();
  return key;
}

uint8_t dos_console_read() {
  KeyboardState& s = state();
  if (s.pending_scan >= 0) {
    uint8_t scan = static_cast<uint8_t>(s.pending_scan);
    s.pending_scan = -1;
    return scan;
  }
  uint16_t key = bios_key_read();
  uint8_t ch = static_cast<uint8_t>(key & 0xFF);
  if (ch == 0) s.pending_scan = key >> 8;
  return ch;
}

void keyboard_push_key(uint16_t key) { state().queue.push_back(key); }

void keyboard_idle(uint32_t max_ms) {
  if (clock_is_virtual() || max_ms == 0) return;
  KeyboardState& s = state();
  choose_source();
  uint32_t slice = std::min<uint32_t>(max_ms, screen_has_events() ? 10 : 50);
  if (s.queue.empty() && s.source != Source::kScript && !s.input_ended) stdin_ready(static_cast<int>(slice));
  else if (s.queue.empty()) usleep(slice * 1000);
  screen_poll();
}

void keyboard_set_script(const std::string& script) {
  KeyboardState& s = state();
  auto keys = parse_key_script(script);
  if (!keys) {
    std::fprintf(stderr, "stand-in PC: %s%s is not a valid key script\n", kSettingPrefix, "KEYS");
    dos_exit(120);
  }
  s.queue.assign(keys->begin(), keys->end());
  s.source = Source::kScript;
  s.input_ended = true;
  s.pending_scan = -1;
}

void keyboard_reset() {
  KeyboardState& s = state();
  restore_terminal();
  s.queue.clear();
  s.source = Source::kUnset;
  s.input_ended = false;
  s.pending_scan = -1;
}

}  // namespace platform
