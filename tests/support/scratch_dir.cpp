#include "tests/support/scratch_dir.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>

ScratchDir::ScratchDir() : owner_(getpid()) {
  std::string templ = (std::filesystem::temp_directory_path() / "imgtest-XXXXXX").string();
  path_ = mkdtemp(templ.data());
}

ScratchDir::~ScratchDir() {
  if (getpid() != owner_) return;  // a forked child that exits leaves its parent's directory alone
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::write(const std::string& name, const std::string& bytes) const {
  std::string p = file(name);
  std::ofstream(p, std::ios::binary) << bytes;
  return p;
}
