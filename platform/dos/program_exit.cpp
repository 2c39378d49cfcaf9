/*
 * Ends the program through a replaceable hook: stdout is flushed first, then the hook runs if set,
 * and std::exit follows should it return.
 */
#include "platform/dos/program_exit.h"

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {
std::function<void(int)>& exit_hook() {
  static std::function<void(int)> hook;
  return hook;
}
}  // namespace

void dos_exit(int code) {
  std::fflush(stdout);
  if (exit_hook()) exit_hook()(code);
  std::exit(code);
}

void dos_set_exit_hook(std::function<void(int)> hook) { exit_hook() = std::move(hook); }

}  // namespace platform
