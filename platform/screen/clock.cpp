/*
 * Gives one millisecond count from either the steady clock or a plain counter, chosen when the
 * shared state is first used and switched later by clock_set_virtual.
 */
#include "platform/screen/clock.h"

#include <chrono>

#include "platform/host/settings.h"

namespace platform {
namespace {

struct ClockState {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  bool is_virtual = setting_text("CLOCK").value_or("") == "virtual";
  uint32_t virtual_ms = 0;
};

ClockState& state() {
  static ClockState s;
  return s;
}

}  // namespace

uint32_t clock_ms() {
  ClockState& s = state();
  // A virtual reading itself moves time on by 1 ms, so a loop that only watches the clock still
  // ends.
  if (s.is_virtual) return s.virtual_ms++;
  auto elapsed = std::chrono::steady_clock::now() - s.start;
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void clock_poll_tick() {
  ClockState& s = state();
  if (s.is_virtual) s.virtual_ms++;
}

void clock_set_virtual(bool on) {
  ClockState& s = state();
  s.is_virtual = on;
  s.virtual_ms = 0;
}

bool clock_is_virtual() { return state().is_virtual; }

}  // namespace platform
