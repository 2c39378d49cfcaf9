// Program termination with an exit code (DOS function 4Ch).
#pragma once
#include <functional>

namespace platform {

[[noreturn]] void dos_exit(int code);
// Tests replace the process exit with their own (which must not return).
void dos_set_exit_hook(std::function<void(int)> hook);

}  // namespace platform
