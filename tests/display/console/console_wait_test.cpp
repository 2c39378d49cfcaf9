/*
 * Checks how long the console wait lasts and which keys it consumes, on a virtual clock and with
 * scripted keys, so no test sleeps for real. Teardown clears the keys and returns to the real
 * clock.
 */
#include "display/console/console_wait.h"

#include <gtest/gtest.h>

#include "platform/screen/clock.h"
#include "platform/screen/keyboard.h"

namespace {

class ConsoleWait : public ::testing::Test {
 protected:
  void SetUp() override { platform::clock_set_virtual(true); }
  void TearDown() override {
    platform::keyboard_reset();
    platform::clock_set_virtual(false);
  }
  // Milliseconds the wait took on the virtual clock.
  static uint32_t timed_wait(int16_t seconds) {
    uint32_t start = platform::clock_ms();
    EXPECT_EQ(console_wait_seconds(seconds), 1);
    // Unsigned subtraction stays right even if the counter wraps during the wait.
    return platform::clock_ms() - start;
  }
};

TEST_F(ConsoleWait, RunsItsTimeWithoutAKey) {
  platform::keyboard_set_script("");
  uint32_t took = timed_wait(2);
  EXPECT_GE(took, 2000u);
  EXPECT_LT(took, 2010u);
}

TEST_F(ConsoleWait, AKeyEndsItAndIsTaken) {
  platform::keyboard_set_script("xy");
  EXPECT_LT(timed_wait(99), 10u);
  // Only the first key was taken; the second is still queued.
  EXPECT_EQ(platform::bios_key_peek(), uint16_t{'y'});
}

TEST_F(ConsoleWait, NoTimeReturnsAtOnceAndLeavesTheKey) {
  platform::keyboard_set_script("x");
  EXPECT_LT(timed_wait(0), 5u);
  EXPECT_LT(timed_wait(-5), 5u);
  EXPECT_EQ(platform::bios_key_peek(), uint16_t{'x'});
}

}  // namespace
