// The hidden names of the new files written beside a target: ".", the
// target's name (its first 200 bytes), ".", the writing process's id, "." and
// a number. The writer holds an flock on its file until it closes it, so a
// file of that pattern whose process is gone and that nobody holds is what a
// killed run left behind.
#pragma once
#include <string>

namespace platform {

// The new file beside target that this process's number n writes.
std::string pending_name(const std::string& target, unsigned n);
// Marks the open file as being written (an flock for as long as it is open).
void pending_hold(int handle);
// Removes the stale new files of target: regular files of this user with
// exactly that pattern, whose process is gone and which nobody holds. Links,
// other users' files and names that only look alike are never touched.
void pending_remove_stale(const std::string& target);

}  // namespace platform
