/*
 * Makes a uniquely named directory on construction and removes its tree on destruction, if the
 * process id still matches.
 */
#include "tests/support/scratch_dir.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>

ScratchDir::ScratchDir(const std::string& prefix) : owner_(getpid()) {
  std::string templ = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp fills in the X's in place, so templ then holds the real name.
  if (mkdtemp(templ.data()) != nullptr) path_ = templ;  // else empty: the test's files fail to open
}

ScratchDir::~ScratchDir() {
  if (getpid() != owner_) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::write(const std::string& name, const std::string& bytes) const {
  std::string p = file(name);
  std::ofstream(p, std::ios::binary) << bytes;
  return p;
}
