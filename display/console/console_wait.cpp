#include "display/console/console_wait.h"

#include <algorithm>

#include "platform/screen/clock.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"

namespace {
// The clock as the signed 32-bit count the wait compares.
int32_t clock_now() { return static_cast<int32_t>(platform::clock_ms()); }
}  // namespace

int16_t console_wait_seconds(int16_t seconds) {
  platform::screen_wait_point();
  // A wrapping 32-bit sum, compared signed.
  const int32_t end =
      static_cast<int32_t>(static_cast<uint32_t>(clock_now()) + static_cast<uint32_t>(int32_t{seconds} * 1000));
  while (clock_now() < end) {
    if (platform::bios_key_peek()) {
      platform::bios_key_read();
      return 1;
    }
    platform::keyboard_idle(static_cast<uint32_t>(std::max(0, end - clock_now())));
  }
  return 1;
}
