// Clean-up that must run when a signal (SIGINT, SIGTERM, SIGHUP) ends the
// program: the actions run, last added first, then the signal's default
// action ends the program. Each action must be async-signal-safe. A signal
// that was ignored when the first action was added stays ignored.
#pragma once

namespace platform {

using SignalCleanupFn = void (*)();
void signal_cleanup_add(SignalCleanupFn action);  // once per action

}  // namespace platform
