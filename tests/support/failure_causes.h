// Ways a write fails that end or limit a whole process (a full disk, a
// file-size limit, Ctrl-C), set up in a child process so that only the child
// suffers them; and what a directory holds, to show that a failed write costs
// no file.
#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace failures {

// Every file of a directory, hidden ones included, with its bytes.
using Files = std::map<std::string, std::string>;
Files snapshot(const std::filesystem::path& dir);
void place(const std::filesystem::path& dir, const Files& files);
// The directory of a run with the target present: what an earlier run left.
Files earlier_picture(const std::string& target);

// Fresh, empty directories for runs, side by side in one scratch directory.
class RunDirs {
 public:
  std::filesystem::path fresh(const std::string& prefix = "run");
  const std::filesystem::path& root() const { return root_.path(); }

 private:
  ScratchDir root_;
  int count_ = 0;
};

// Deterministic noise, which no writer squeezes below the limits below.
std::vector<uint8_t> noise(size_t bytes, uint32_t seed);

// How much a file may grow under the limits below.
inline constexpr size_t kDiskBytes = 64 * 1024;
inline constexpr size_t kLimitBytes = 32 * 1024;

// The words before a command that run it under a file-size limit of
// kLimitBytes (ulimit -f) with SIGXFSZ at its default action, as a user's
// shell leaves it.
std::string file_size_limited();

// The id of a process that has just ended, so that none has it now.
int gone_process();
// The hidden new file that process pid writes for target, its number n.
std::string pending_name(const std::string& target, int pid, unsigned n = 0);

enum class Cause {
  kDiskFull,       // the directory is a tmpfs of kDiskBytes
  kFileSizeLimit,  // RLIMIT_FSIZE of kLimitBytes with SIGXFSZ ignored
  kInterrupt,      // SIGINT raised in the write that reaches kLimitBytes
};
const char* cause_name(Cause cause);

struct ChildEnd {
  bool set_up = false;  // the cause could be arranged (a tmpfs needs a mount)
  int result = 0;       // what write returned, when the child lived
  int signal = 0;       // the signal that ended the child, else 0
  Files after;          // the directory afterwards
};

// Places before in dir (an empty directory), then runs write in a child
// process under cause.
ChildEnd run_under(Cause cause, const std::filesystem::path& dir, const Files& before,
                   const std::function<int()>& write);

// A failed write leaves the directory as it was; one that succeeded has only
// put target in place, holding clean (the bytes of a run without the cause).
// An empty string when that holds, else what differs.
std::string nothing_lost(const Files& before, const Files& after, bool succeeded, const std::string& target,
                         const std::string& clean);

}  // namespace failures
