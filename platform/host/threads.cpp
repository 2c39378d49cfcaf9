#include "platform/host/threads.h"

#include <pthread.h>

#include <atomic>
#include <new>
#include <system_error>

#include "platform/host/settings.h"

namespace platform {
namespace {

std::atomic<uint64_t>& fail_countdown() {
  static std::atomic<uint64_t> countdown{static_cast<uint64_t>(setting_number("THREAD_FAIL_AT", 0))};
  return countdown;
}

// Counts one start down; true when it is the one to fail.
bool refused_by_switch() {
  std::atomic<uint64_t>& c = fail_countdown();
  uint64_t n = c.load();
  while (n != 0 && !c.compare_exchange_weak(n, n - 1)) {}
  return n == 1;
}

std::atomic<bool> in_forked_child{false};

// Marks the children of forks that come after the first thread start.
void watch_forks() {
  static const bool watched = pthread_atfork(nullptr, nullptr, [] { in_forked_child.store(true); }) == 0;
  static_cast<void>(watched);
}

}  // namespace

bool thread_start(std::thread& t, std::function<void()> body) {
  if (in_forked_child.load() || refused_by_switch()) return false;
  try {
    t = std::thread(std::move(body));
    watch_forks();
    return true;
  } catch (const std::system_error&) {  // no thread to be had
  } catch (const std::bad_alloc&) {     // no memory for its start
  }
  return false;
}

bool thread_in_forked_child() { return in_forked_child.load(); }

void thread_fail_nth(uint64_t n) { fail_countdown().store(n); }

}  // namespace platform
