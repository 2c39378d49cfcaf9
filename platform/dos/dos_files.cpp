/*
 * Maps DOS paths and file calls onto POSIX descriptors, which serve directly as the DOS handles.
 * Paths pass through dos_host_path, except in dos_create_new, which takes a host path.
 * dos_create_output writes to a new file beside the target and notes both names in a map keyed by
 * handle. dos_commit renames the new file over the target and drops the entry; dos_close on a
 * handle still in the map deletes the new file instead. The commit must therefore come before the
 * close.
 */
#include "platform/dos/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/dos/temp_files.h"

namespace platform {
namespace {

// Separators at the start, at the end or doubled give empty parts: "\DATA\X.TXT" becomes "",
// "DATA", "X.TXT". The empty first part is how dos_host_path knows a path from the root.
std::vector<std::string> split_components(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

// The directory entry matching name case-insensitively, or name itself.
std::string resolve_component(const std::string& dir, const std::string& name) {
  std::string probe = dir.empty() ? name : dir.back() == '/' ? dir + name : dir + "/" + name;
  struct stat st;
  // lstat does not follow links, so a link whose target is gone still counts as an exact match.
  if (lstat(probe.c_str(), &st) == 0) return name;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return name;
  // With no match the caller's spelling stays, which is the name a newly created file gets.
  std::string found = name;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

int retry_open(const char* path, int flags, mode_t mode) {
  int fd;
  do fd = ::open(path, flags, mode);
  while (fd < 0 && errno == EINTR);
  // Handle 0 means "no file" to DOS callers, and the standard streams stay
  // theirs: a program started with them closed still gets handles above 2.
  if (fd >= 0 && fd <= 2) {
    // The duplicate takes the lowest free descriptor from 3 up. If that fails, the result is -1
    // and the low descriptor is closed all the same.
    int high = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    fd = high;
  }
  return fd;
}

// Outputs not yet put in place, by handle.
struct PendingOutput {
  std::string name;
  std::string target;
};

std::map<int, PendingOutput>& pending_outputs() {
  static std::map<int, PendingOutput> outputs;
  return outputs;
}

// A target the caller could not have written over stays refused.
bool may_write(const std::string& host, DosOpenMode mode) {
  // Opened without O_CREAT or O_TRUNC, so the probe leaves the target's contents as they are.
  int probe = retry_open(host.c_str(), (mode == DosOpenMode::kCreateWrite ? O_WRONLY : O_RDWR) | O_CLOEXEC, 0);
  if (probe < 0) return false;
  ::close(probe);
  return true;
}

// The file a rename must replace: a link's own file, so that the link stays.
std::string rename_target(const std::string& host, const struct stat& link) {
  if (!S_ISLNK(link.st_mode)) return host;
  char real[PATH_MAX];
  return realpath(host.c_str(), real) != nullptr ? real : host;
}

}  // namespace

std::string dos_host_path(const std::string& dos_path) {
  std::string path = dos_path;
  bool drive =
      path.size() >= 2 && path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  // The letter is not used further: "C:\DATA" and "D:\DATA" give one host path, and "C:DATA" is
  // relative to the current directory.
  if (drive) path.erase(0, 2);
  std::vector<std::string> parts = split_components(path);
  // A single empty part is an empty path, not the root, and ends up as ".".
  std::string host = parts.size() > 1 && parts.front().empty() ? "/" : "";
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    // Each part is looked up in the host path built so far, so the parts must be resolved from
    // left to right.
    std::string resolved = (part == "." || part == "..") ? part : resolve_component(host, part);
    if (!host.empty() && host.back() != '/') host += '/';
    host += resolved;
  }
  return host.empty() ? "." : host;
}

int dos_open(const std::string& path, DosOpenMode mode, unsigned create_mode) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case DosOpenMode::kReadOnly: flags |= O_RDONLY; break;
    case DosOpenMode::kCreateWrite: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case DosOpenMode::kCreateReadWrite: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case DosOpenMode::kReadWrite: flags |= O_RDWR; break;
  }
  std::string host = dos_host_path(path);
  struct stat st;
  // DOS opens files, never directories.
  if (stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return -1;
  int fd = retry_open(host.c_str(), flags, static_cast<mode_t>(create_mode));
  return fd < 0 ? -1 : fd;
}

int dos_create_output(const std::string& path, DosOpenMode mode, unsigned create_mode) {
  const std::string host = dos_host_path(path);
  struct stat link, st;
  std::string target = host;
  bool existing = lstat(host.c_str(), &link) == 0;
  if (existing) {
    // stat follows a link, so a link to nothing is opened in place too, like a device; such a
    // handle gets no map entry.
    if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return dos_open(path, mode, create_mode);
    if (!may_write(host, mode)) return -1;
    target = rename_target(host, link);
  }
  std::string name;
  // A replacement starts out readable by its owner only, until fchmod below gives it the target's
  // bits.
  int fd = temp_file_create_beside(target, existing ? 0600 : create_mode, name);
  if (fd < 0) return -1;
  // The umask does not cut fchmod, so the new file gets the target's exact permission bits; the
  // mask 0777 leaves out setuid, setgid and sticky.
  if (existing && fchmod(fd, st.st_mode & 0777) != 0) {
    ::close(fd);
    temp_file_delete(name);
    return -1;
  }
  pending_outputs()[fd] = {name, target};
  return fd;
}

bool dos_commit(int handle) {
  auto& outputs = pending_outputs();
  auto it = outputs.find(handle);
  if (it == outputs.end()) return true;
  // When the rename fails the entry stays, so the commit can be tried again and a close still
  // removes the new file. After a success the handle is an ordinary one, and a second commit
  // returns true.
  if (!temp_file_rename(it->second.name, it->second.target)) return false;
  outputs.erase(it);
  return true;
}

int dos_create_new(const std::string& host_path, unsigned mode) {
  int fd = retry_open(host_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  return fd < 0 ? -1 : fd;
}

int64_t dos_read(int handle, void* buffer, uint32_t count) {
  auto* out = static_cast<unsigned char*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    ssize_t n = ::read(handle, out + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    // An error after some bytes have arrived reports those bytes: 512 read of 1024 returns 512,
    // not -1.
    if (n < 0) return done ? int64_t{done} : -1;
    // End of file gives a short count, or 0 when nothing was left.
    if (n == 0) break;
    done += static_cast<uint32_t>(n);
  }
  return done;
}

int64_t dos_write(int handle, const void* buffer, uint32_t count) {
  // A count of 0 sets the length: at position 100 of a 300-byte file it leaves 100 bytes.
  if (count == 0) return dos_set_length_here(handle) ? 0 : -1;
  auto* in = static_cast<const unsigned char*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    ssize_t n = ::write(handle, in + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 also stops the loop, which would otherwise repeat without progress.
    if (n <= 0) return done ? int64_t{done} : -1;
    done += static_cast<uint32_t>(n);
  }
  return done;
}

int64_t dos_seek(int handle, int64_t offset, DosSeekFrom from) {
  int whence = from == DosSeekFrom::kStart ? SEEK_SET : from == DosSeekFrom::kCurrent ? SEEK_CUR : SEEK_END;
  // A position past the end is accepted and the length stays the same until something is written
  // there.
  off_t pos = ::lseek(handle, static_cast<off_t>(offset), whence);
  return pos < 0 ? -1 : static_cast<int64_t>(pos);
}

bool dos_close(int handle) {
  if (handle <= 0) return false;
  auto& outputs = pending_outputs();
  auto it = outputs.find(handle);
  if (it == outputs.end()) return ::close(handle) == 0;
  // Copied, because erasing the entry destroys the string. The entry goes before the close, since
  // the system may give the same number to the next file opened.
  const std::string name = it->second.name;
  outputs.erase(it);
  bool closed = ::close(handle) == 0;
  temp_file_delete(name);
  return closed;
}

bool dos_delete(const std::string& path) { return ::unlink(dos_host_path(path).c_str()) == 0; }

int64_t dos_file_length(int handle) {
  struct stat st;
  if (fstat(handle, &st) != 0) return -1;
  return st.st_size;
}

bool dos_set_length_here(int handle) {
  // A handle without a position, such as a pipe, fails here. A position past the end makes the
  // file longer, filled with zero bytes.
  off_t pos = ::lseek(handle, 0, SEEK_CUR);
  return pos >= 0 && ::ftruncate(handle, pos) == 0;
}

}  // namespace platform
