// Threads of the host. Starting one can fail (a process whose address space
// has no room for another stack), and the codec then goes on with the threads
// it has; an optional "fail the Nth start" switch lets every such path be tested.
#pragma once
#include <cstdint>
#include <functional>
#include <thread>

namespace platform {

// Runs body on a new thread held in t (which holds none); false, with t
// left as it was, when the host or the failure switch refuses one, and in
// a child forked after a thread was started: only the forking thread lives
// on there, and what a new thread needs may have been half changed by the
// others at the fork.
bool thread_start(std::thread& t, std::function<void()> body);

// True in a child forked after a thread was started here: of the parent's
// threads only the forking one came along.
bool thread_in_forked_child();

// The Nth thread start from now (1 = the next) fails; 0 turns the switch off.
// Read from IMGPC_THREAD_FAIL_AT at start.
void thread_fail_nth(uint64_t n);

}  // namespace platform
