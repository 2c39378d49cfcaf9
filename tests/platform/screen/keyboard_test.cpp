#include "platform/screen/keyboard.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/screen/clock.h"
#include "platform/screen/console.h"
#include "platform/dos/program_exit.h"

namespace {

class Keyboard : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::keyboard_reset();
    platform::dos_set_exit_hook(nullptr);
  }
};

TEST_F(Keyboard, ScriptNotation) {
  auto keys = platform::parse_key_script("a{Enter}{Esc}{{{F1}{Backspace}{Up}");
  ASSERT_TRUE(keys);
  EXPECT_EQ(*keys, (std::u16string{u'a', platform::KEY_ENTER, platform::KEY_ESC, u'{', 0x3B00, platform::KEY_BACKSPACE,
                                   0x4800}));
  EXPECT_FALSE(platform::parse_key_script("{Nope}"));
  EXPECT_FALSE(platform::parse_key_script("{Enter"));
}

TEST_F(Keyboard, BiosPeekLeavesAndReadTakesOneQueue) {
  platform::keyboard_set_script("x{F2}");
  EXPECT_EQ(platform::bios_key_peek(), uint16_t{'x'});
  EXPECT_EQ(platform::bios_key_peek(), uint16_t{'x'});
  EXPECT_EQ(platform::dos_console_read(), 'x');
  // An extended key reaches DOS input as 0 and then its scan code.
  EXPECT_EQ(platform::dos_console_read(), 0);
  EXPECT_EQ(platform::dos_console_read(), 0x3C);
  EXPECT_FALSE(platform::bios_key_peek());
}

struct Exited {
  int code;
};

TEST_F(Keyboard, ExhaustedInputEndsTheProgramInsteadOfHanging) {
  platform::keyboard_set_script("");
  platform::dos_set_exit_hook([](int code) { throw Exited{code}; });
  try {
    platform::bios_key_read();
    FAIL() << "read returned";
  } catch (const Exited& e) { EXPECT_NE(e.code, 0); }
}

// A terminal (a pseudo-terminal standing in for it as standard input), its
// bytes written in parts some milliseconds apart, as a paste, a fast typist
// or a key's sequence split by the line may send them.
class TerminalKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* keys = std::getenv("IMGPC_KEYS")) saved_keys_ = keys;
    unsetenv("IMGPC_KEYS");
    ASSERT_EQ(openpty(&terminal_, &keyboard_, nullptr, nullptr, nullptr), 0);
    saved_stdin_ = dup(STDIN_FILENO);
    dup2(keyboard_, STDIN_FILENO);
    platform::keyboard_reset();
    platform::bios_key_peek();  // the terminal is in raw mode before anything is typed
  }
  void TearDown() override {
    platform::keyboard_reset();
    dup2(saved_stdin_, STDIN_FILENO);
    close(saved_stdin_);
    close(keyboard_);
    close(terminal_);
    if (saved_keys_) setenv("IMGPC_KEYS", saved_keys_->c_str(), 1);
  }

  // The keys the parts give, until none comes for a fifth of a second.
  std::vector<uint16_t> keys_of(const std::vector<std::string>& parts, int ms_apart) {
    std::thread typist([&] {
      for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms_apart));
        if (write(terminal_, parts[i].data(), parts[i].size()) < 0) return;
      }
    });
    std::vector<uint16_t> keys;
    for (auto quiet_since = std::chrono::steady_clock::now();
         std::chrono::steady_clock::now() - quiet_since < std::chrono::milliseconds(200);) {
      if (platform::bios_key_peek()) {
        keys.push_back(platform::bios_key_read());
        quiet_since = std::chrono::steady_clock::now();
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
    typist.join();
    return keys;
  }

  int terminal_ = -1, keyboard_ = -1, saved_stdin_ = -1;
  std::optional<std::string> saved_keys_;
};

TEST_F(TerminalKeys, EscThenTextOrAKeysSequence) {
  using platform::KEY_ESC;
  constexpr uint16_t kUp = 0x4800, kDown = 0x5000, kF1 = 0x3B00, kPgUp = 0x4900;
  struct Case {
    std::string first, then;  // the second part after the pause, or with the first at 0 ms
    std::vector<uint16_t> keys;
  };
  // An Esc that no key's sequence follows is Esc, then the text, however soon the text comes.
  const Case esc_and_text[] = {
      {"\x1b", "abc", {KEY_ESC, 'a', 'b', 'c'}},    {"\x1b", "[x", {KEY_ESC, '[', 'x'}},
      {"\x1b", "\x1b[B", {KEY_ESC, kDown}},         {"\x1b[Ax", "", {kUp, 'x'}},
      {"\x1bOP", "\r", {kF1, platform::KEY_ENTER}},
  };
  for (int ms : {0, 5, 50})
    for (const Case& c : esc_and_text)
      EXPECT_EQ(keys_of(ms == 0 ? std::vector{c.first + c.then} : std::vector{c.first, c.then}, ms), c.keys)
          << ms << " ms, after " << testing::PrintToString(c.first);
  // A sequence split by the line is the key; one whose rest comes too late, Esc and text.
  EXPECT_EQ(keys_of({"\x1b[5", "~"}, 5), std::vector<uint16_t>{kPgUp});
  EXPECT_EQ(keys_of({"\x1b[5", "~"}, 50), (std::vector<uint16_t>{KEY_ESC, '[', '5', '~'}));
}

// Type-ahead that a program never reads stays in the terminal for the shell.
TEST_F(TerminalKeys, WhatTheProgramDoesNotReadStaysUnread) {
  ASSERT_EQ(write(terminal_,
                  "\x1b"
                  "ab\x1b[Acd",
                  8),
            8);
  EXPECT_EQ(platform::bios_key_read(), platform::KEY_ESC);
  EXPECT_EQ(platform::bios_key_read(), 'a');
  char rest[16] = {};
  EXPECT_EQ(read(STDIN_FILENO, rest, sizeof rest), 6);
  EXPECT_STREQ(rest, "b\x1b[Acd");
}

TEST(Clock, VirtualTimeMovesOnlyWhilePolling) {
  platform::clock_set_virtual(true);
  uint32_t t0 = platform::clock_ms();
  platform::keyboard_set_script("");
  for (int i = 0; i < 1000; ++i) platform::bios_key_peek();
  EXPECT_GE(platform::clock_ms() - t0, 1000u);
  platform::keyboard_reset();
  platform::clock_set_virtual(false);
}

TEST(Console, CaptureCollectsFormattedOutputAndTheBell) {
  platform::console_capture_begin();
  platform::dos_print("Error: %d saving %s.", -5, "x");
  platform::dos_console_out('\a');
  EXPECT_EQ(platform::console_capture_end(), "Error: -5 saving x.\a");
}

}  // namespace
