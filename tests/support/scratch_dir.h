// A fresh directory for one test, removed with everything in it afterwards
// by the process that made it (a forked child that exits leaves it alone).
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>

class ScratchDir {
 public:
  // Named prefix-XXXXXX in the temporary directory (TMPDIR, else /tmp).
  explicit ScratchDir(const std::string& prefix = "imgtest");
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  // Writes bytes to a file in the directory and returns its path.
  std::string write(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path path_;
  pid_t owner_;  // the process that made it; a forked child that exits leaves it
};

// A file in a directory of this test process's own, so that tests running in
// parallel processes never share a name.
inline std::string process_scratch_file(const std::string& name) {
  static ScratchDir dir;
  return dir.file(name);
}
