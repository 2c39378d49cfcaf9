// A value that threads wait on: a waiter spins for a while, then sleeps on
// the value; a change wakes sleepers only when there are any, so a change
// that nobody sleeps on costs no system call.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>

struct SpinSignal {
  std::atomic<uint32_t> value{0};
  std::atomic<uint32_t> sleepers{0};
};

void spin_signal_sleep(std::atomic<uint32_t>& value, uint32_t seen);
void spin_signal_wake(std::atomic<uint32_t>& value);

// Until ready(value) holds, spinning for about `spin` before sleeping.
template <typename Ready>
void spin_signal_await(SpinSignal& s, Ready ready, std::chrono::microseconds spin) {
  const auto until = std::chrono::steady_clock::now() + spin;
  for (int n = 0;; ++n) {
    if (ready(s.value.load(std::memory_order_acquire))) return;
    __builtin_ia32_pause();
    if (n % 64 == 63 && std::chrono::steady_clock::now() > until) break;
  }
  for (;;) {
    s.sleepers.fetch_add(1);
    const uint32_t v = s.value.load();
    if (ready(v)) {
      s.sleepers.fetch_sub(1);
      return;
    }
    spin_signal_sleep(s.value, v);
    s.sleepers.fetch_sub(1);
  }
}

inline void spin_signal_change(SpinSignal& s, uint32_t value) {
  s.value.store(value);
  if (s.sleepers.load() != 0) spin_signal_wake(s.value);
}
