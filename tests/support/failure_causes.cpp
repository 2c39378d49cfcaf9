/*
 * Runs a write in a forked child that first brings a limit or a small tmpfs on itself, then
 * reports how the child ended and what its directory held. The child sends a mark through a pipe
 * once the cause is in place and the action's result once it returns; the parent reads both, reaps
 * the child and takes a snapshot. Comparing that snapshot with the files placed beforehand tells
 * whether a write lost or left anything.
 */
#include "tests/support/failure_causes.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace failures {
namespace {

namespace fs = std::filesystem;

// Opens without O_CREAT, so the file must exist, and succeeds when the whole text goes out in one
// write, which the kernel requires for the id maps.
bool write_text(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return ok;
}

// A tmpfs over dir in a mount namespace of the process's own (inside a user
// namespace when the tests do not run as root).
bool mount_small_disk(const fs::path& dir) {
  // Read before unshare: in a new user namespace without a map, both calls would return the
  // overflow id.
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  if (uid != 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    // The kernel refuses an unprivileged gid_map write until setgroups is denied, so this comes
    // first.
    write_text("/proc/self/setgroups", "deny");
    if (!write_text("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !write_text("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return false;
  } else if (unshare(CLONE_NEWNS) != 0) {
    return false;
  }
  // Private propagation keeps the tmpfs mounted below from appearing in the parent's namespace.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  const std::string size = "size=" + std::to_string(kDiskBytes);
  return mount("tmpfs", dir.c_str(), "tmpfs", 0, size.c_str()) == 0;
}

void interrupt(int) { raise(SIGINT); }

bool arrange(Cause cause, const fs::path& dir) {
  const struct rlimit limit = {kLimitBytes, kLimitBytes};
  switch (cause) {
    case Cause::kDiskFull: return mount_small_disk(dir);
    // With the signal ignored, a write beyond the limit fails with EFBIG and the child lives on.
    case Cause::kFileSizeLimit: signal(SIGXFSZ, SIG_IGN); break;
    case Cause::kInterrupt: signal(SIGXFSZ, interrupt); break;
  }
  return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// Where the child leaves a copy of a directory that only it can see.
fs::path copy_of(const fs::path& dir) { return dir.string() + ".after"; }

}  // namespace

Files snapshot(const fs::path& dir) {
  Files files;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    std::ifstream in(e.path(), std::ios::binary);
    files[e.path().filename().string()] =
        e.is_regular_file() ? std::string(std::istreambuf_iterator<char>(in), {}) : "<not a file>";
  }
  return files;
}

void place(const fs::path& dir, const Files& files) {
  for (const auto& [name, bytes] : files) std::ofstream(dir / name, std::ios::binary) << bytes;
}

// Takes the top byte of each state, as the low bits of such a generator repeat soon. Seed 0 gives
// state 1013904223 and so a first byte of 60.
std::vector<uint8_t> noise(size_t bytes, uint32_t seed) {
  std::vector<uint8_t> out(bytes);
  for (uint8_t& b : out) b = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
  return out;
}

std::string file_size_limited() {
  return "prlimit --fsize=" + std::to_string(kLimitBytes) + " env --default-signal=XFSZ ";
}

int gone_process() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  // Reaping frees the id, which a zombie would still hold.
  waitpid(pid, nullptr, 0);
  return pid;
}

std::string pending_name(const std::string& target, int pid, unsigned n) {
  return "." + target + "." + std::to_string(pid) + "." + std::to_string(n);
}

Files earlier_picture(const std::string& target) { return {{target, std::string(3000, 'p')}}; }

fs::path RunDirs::fresh(const std::string& prefix) {
  const fs::path dir = root_.path() / (prefix + std::to_string(++count_));
  fs::create_directory(dir);
  return dir;
}

const char* cause_name(Cause cause) {
  switch (cause) {
    case Cause::kDiskFull: return "disk full";
    case Cause::kFileSizeLimit: return "file-size limit";
    case Cause::kInterrupt: return "SIGINT";
  }
  return "?";
}

ChildEnd run_under(Cause cause, const fs::path& dir, const Files& before, const std::function<int()>& action) {
  ChildEnd end;
  int fds[2];
  if (pipe(fds) != 0) return end;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    if (!arrange(cause, dir)) _exit(0);
    // Placed after the cause is arranged, since a tmpfs mounted later would hide these files.
    place(dir, before);
    if (write(fds[1], "+", 1) != 1) _exit(0);
    const int result = action();
    // The tmpfs vanishes with the child's namespace, so its files are copied to a sibling
    // directory the parent can read.
    if (cause == Cause::kDiskFull) fs::copy(dir, copy_of(dir), fs::copy_options::recursive);
    if (write(fds[1], &result, sizeof result) != sizeof result) _exit(1);
    _exit(0);
  }
  // With the parent's write end closed, the reads below meet end of file if a signal kills the
  // child, rather than blocking.
  close(fds[1]);
  char mark = 0;
  end.set_up = read(fds[0], &mark, 1) == 1;
  if (read(fds[0], &end.result, sizeof end.result) != sizeof end.result) end.result = 0;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  if (end.set_up) end.after = snapshot(cause == Cause::kDiskFull ? copy_of(dir) : dir);
  return end;
}

std::string nothing_lost(const Files& before, const Files& after, bool succeeded, const std::string& target,
                         const std::string& clean) {
  // After a failure the expected files are just those from before, so a leftover pending file is
  // reported as new.
  Files expected = before;
  if (succeeded) expected[target] = clean;
  std::string differences;
  for (const auto& [name, bytes] : after) {
    const auto it = expected.find(name);
    if (it == expected.end()) differences += " new file " + name + " (" + std::to_string(bytes.size()) + " bytes);";
    else if (it->second != bytes) differences += " " + name + " changed to " + std::to_string(bytes.size()) + " bytes;";
  }
  for (const auto& [name, bytes] : expected)
    if (after.count(name) == 0) differences += " " + name + " missing;";
  return differences;
}

}  // namespace failures
