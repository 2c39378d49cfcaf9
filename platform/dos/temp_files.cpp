/*
 * Creates files under numbered names and keeps their paths in one registry, from which they are
 * unlinked at exit or on a signal. Creation adds a path; a rename onto the target or a delete
 * takes it out again. The signal handler walks the same registry, so the code that changes it
 * blocks the three signals while it does.
 */
#include "platform/dos/temp_files.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/dos/dos_files.h"
#include "platform/dos/pending_names.h"
#include "platform/host/signal_cleanup.h"

namespace platform {
namespace {

std::vector<std::string>& registry() {
  static auto* files = new std::vector<std::string>;  // outlives static destruction for atexit
  return *files;
}

unsigned next_counter = 0;
unsigned next_beside = 0;

// Holds SIGINT, SIGTERM and SIGHUP back while the registry changes.
class SignalBlock {
 public:
  SignalBlock() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  // Restores the mask found at construction, so signals the caller had already blocked stay
  // blocked.
  ~SignalBlock() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

 private:
  sigset_t saved_;
};

void unlink_all() {
  for (const std::string& name : registry()) ::unlink(name.c_str());
}

void install_cleanup_once() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(temp_files_remove_all);
  signal_cleanup_add(unlink_all);
}

std::string temp_directory() {
  const char* tmp = std::getenv("TMP");
  if (tmp != nullptr && *tmp != '\0') {
    std::string dir = dos_host_path(tmp);
    struct stat st;
    // Creating a file in a directory takes both write and search permission.
    if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(dir.c_str(), W_OK | X_OK) == 0)
      return dir.back() == '/' ? dir : dir + "/";
  }
  return "./";
}

// The first name of make_name(counter) that can be created, registered for clean-up.
// A name that exists is skipped, never reused.
template <typename MakeName>
int create_registered(unsigned& counter, unsigned mode, std::string& name_out, MakeName make_name) {
  install_cleanup_once();
  for (int tries = 0; tries < 100000; ++tries) {
    // The counter moves on after a clash too: with 0 and 1 taken, the third try uses 2 and the
    // next call starts at 3.
    std::string name = make_name(counter++);
    // Covers the creation and the push_back together, so a signal cannot fall between them and
    // leave a file the registry does not know.
    SignalBlock block;
    int fd = dos_create_new(name, mode);
    if (fd >= 0) {
      registry().push_back(name);
      name_out = name;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

}  // namespace

int temp_file_create(std::string& name_out) {
  const std::string dir = temp_directory();
  return create_registered(next_counter, 0600, name_out, [&](unsigned n) { return dir + "KV" + std::to_string(n); });
}

int temp_file_create_beside(const std::string& target, unsigned mode, std::string& name_out) {
  pending_remove_stale(target);
  const int fd = create_registered(next_beside, mode, name_out, [&](unsigned n) { return pending_name(target, n); });
  if (fd >= 0) pending_hold(fd);
  return fd;
}

bool temp_file_rename(const std::string& name, const std::string& target) {
  SignalBlock block;
  // A failed rename leaves the name registered, so the new file is still removed at exit.
  if (::rename(name.c_str(), target.c_str()) != 0) return false;
  auto& files = registry();
  files.erase(std::remove(files.begin(), files.end(), name), files.end());
  return true;
}

bool temp_file_delete(const std::string& name) {
  SignalBlock block;
  auto& files = registry();
  files.erase(std::remove(files.begin(), files.end(), name), files.end());
  return ::unlink(name.c_str()) == 0;
}

void temp_files_remove_all() {
  SignalBlock block;
  unlink_all();
  registry().clear();
}

}  // namespace platform
