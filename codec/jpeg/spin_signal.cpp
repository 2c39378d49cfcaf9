/*
 * Lets threads sleep on a 32-bit value through Linux futexes; the kernel returns at once if it no
 * longer equals `seen`.
 */
#include "codec/jpeg/spin_signal.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>

void spin_signal_sleep(std::atomic<uint32_t>& value, uint32_t seen) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&value), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
}

void spin_signal_wake(std::atomic<uint32_t>& value) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&value), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}
