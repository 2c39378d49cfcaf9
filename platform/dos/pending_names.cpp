#include "platform/dos/pending_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string_view>
#include <vector>

namespace platform {
namespace {

// Room for the suffix within a name's 255 bytes.
constexpr size_t kStemBytes = 200;

std::string directory_of(const std::string& target) {
  const size_t cut = target.find_last_of('/');
  return cut == std::string::npos ? "" : target.substr(0, cut + 1);
}

std::string stem_of(const std::string& target) {
  const std::string dir = directory_of(target);
  return "." + target.substr(dir.size(), kStemBytes) + ".";
}

// A decimal number as std::to_string writes it (no sign, no leading zero),
// else -1.
long long canonical_number(std::string_view text) {
  if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0')) return -1;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The writer's process id in a name of the pattern with this stem, else 0.
pid_t writer_of(std::string_view name, std::string_view stem) {
  if (name.substr(0, stem.size()) != stem) return 0;
  const std::string_view rest = name.substr(stem.size());
  const size_t dot = rest.find('.');
  if (dot == std::string_view::npos || canonical_number(rest.substr(dot + 1)) < 0) return 0;
  const long long pid = canonical_number(rest.substr(0, dot));
  return pid > 0 && pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}

// A process that exists, another user's included, may still be the writer,
// and so may one whose id came back for a new process: only a missing one is gone.
bool process_gone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Unlinks name in the directory when it is still this user's regular file and
// nobody holds it: a writer in another process namespace, whose id means
// nothing here, still holds its file.
void remove_unheld(int dir, const char* name) {
  struct stat named;
  if (fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) || named.st_uid != geteuid())
    return;
  const int fd = openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened, now;
  if (fstat(fd, &opened) == 0 && same_file(opened, named) && flock(fd, LOCK_SH | LOCK_NB) == 0 &&
      fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && same_file(now, opened))
    unlinkat(dir, name, 0);
  ::close(fd);
}

}  // namespace

std::string pending_name(const std::string& target, unsigned n) {
  return directory_of(target) + stem_of(target) + std::to_string(getpid()) + "." + std::to_string(n);
}

void pending_hold(int handle) { flock(handle, LOCK_EX | LOCK_NB); }

void pending_remove_stale(const std::string& target) {
  const std::string dir = directory_of(target);
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return;
  const std::string stem = stem_of(target);
  std::vector<std::string> stale;
  while (const dirent* e = readdir(d)) {
    const pid_t pid = writer_of(e->d_name, stem);
    if (pid != 0 && process_gone(pid)) stale.emplace_back(e->d_name);
  }
  for (const std::string& name : stale) remove_unheld(dirfd(d), name.c_str());
  closedir(d);
}

}  // namespace platform
