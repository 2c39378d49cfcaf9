/*
 * Feeds scripted keys through the BIOS and DOS input calls, and checks the virtual clock and
 * console capture beside them. The script, exit hook, clock mode and capture are global state, so
 * each test or its fixture puts back what it changed.
 */
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/program_exit.h"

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
  // A doubled brace stands for one brace. Keys without a character carry the scan code in the high
  // byte and 0 in the low one, as F1 does with 0x3B00.
  EXPECT_EQ(*keys, (std::u16string{u'a', platform::KEY_ENTER, platform::KEY_ESC, u'{', 0x3B00,
                                   platform::KEY_BACKSPACE, 0x4800}));
  EXPECT_FALSE(platform::parse_key_script("{Nope}"));
  EXPECT_FALSE(platform::parse_key_script("{Enter"));
}

TEST_F(Keyboard, BiosPeekLeavesAndReadTakesOneQueue) {
  platform::keyboard_set_script("x{F2}");
  EXPECT_EQ(platform::bios_key_peek(), uint16_t{'x'});
  EXPECT_EQ(platform::bios_key_peek(), uint16_t{'x'});
  // The DOS read takes the key the BIOS peeks left, so F2 is next.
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
  // Throwing carries the exit code out of a read that would otherwise have no key to return.
  platform::dos_set_exit_hook([](int code) { throw Exited{code}; });
  try {
    platform::bios_key_read();
    FAIL() << "read returned";
  } catch (const Exited& e) {
    EXPECT_NE(e.code, 0);
  }
}

TEST(Clock, VirtualTimeMovesOnlyWhilePolling) {
  platform::clock_set_virtual(true);
  uint32_t t0 = platform::clock_ms();
  platform::keyboard_set_script("");
  // No key is waiting, so each peek has to move the clock on by a millisecond on average.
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
