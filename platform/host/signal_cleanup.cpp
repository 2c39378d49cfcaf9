/*
 * Keeps a fixed table of clean-up functions that a signal handler runs before the signal ends the
 * process. The table and its count are atomic, since the handler can interrupt a registration.
 */
#include "platform/host/signal_cleanup.h"

#include <signal.h>

#include <array>
#include <atomic>

namespace platform {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
std::array<std::atomic<SignalCleanupFn>, 8> actions{};
std::atomic<int> action_count{0};

void on_signal(int sig) {
  for (int i = action_count.load() - 1; i >= 0; --i)
    if (SignalCleanupFn f = actions[static_cast<size_t>(i)].load()) f();
  // The signal is blocked while its handler runs, so raise leaves it pending and the default
  // action strikes on return.
  signal(sig, SIG_DFL);
  raise(sig);
}

void install_once() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int sig : kSignals) {
    struct sigaction old;
    sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction sa = {};
    sa.sa_handler = on_signal;
    sigfillset(&sa.sa_mask);  // no second signal in the middle of the clean-up
    sigaction(sig, &sa, nullptr);
  }
}

}  // namespace

void signal_cleanup_add(SignalCleanupFn action) {
  install_once();
  int n = action_count.load();
  for (int i = 0; i < n; ++i)
    if (actions[static_cast<size_t>(i)].load() == action) return;
  if (n == static_cast<int>(actions.size())) return;
  // The slot is filled before the count grows, so an interrupting handler never counts an empty
  // one.
  actions[static_cast<size_t>(n)].store(action);
  action_count.store(n + 1);
}

}  // namespace platform
