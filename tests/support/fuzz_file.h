// The fuzzer's input as a file on disk (readers take paths), removed afterwards.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

class FuzzFile {
 public:
  FuzzFile(const uint8_t* data, size_t size) {
    static const std::string dir = make_dir();
    path_ = dir + "/input";
    if (FILE* f = std::fopen(path_.c_str(), "wb")) {
      if (size) std::fwrite(data, 1, size, f);
      std::fclose(f);
    }
  }
  ~FuzzFile() { ::unlink(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  static std::string make_dir() {
    char templ[] = "/tmp/imgfuzz-XXXXXX";
    const char* dir = mkdtemp(templ);
    return dir ? dir : "/tmp";
  }
  std::string path_;
};
