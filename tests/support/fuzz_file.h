// The fuzzer's input as a file on disk (readers take paths), removed
// afterwards; its directory, one a process, goes when the process ends.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/support/scratch_dir.h"

class FuzzFile {
 public:
  FuzzFile(const uint8_t* data, size_t size) {
    static const ScratchDir dir("imgfuzz");
    path_ = dir.file("input");
    if (FILE* f = std::fopen(path_.c_str(), "wb")) {
      if (size) std::fwrite(data, 1, size, f);
      std::fclose(f);
    }
  }
  ~FuzzFile() { ::unlink(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
