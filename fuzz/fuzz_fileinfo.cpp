// Identification of arbitrary bytes: any result but a crash, hang or leak.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/fileinfo.h"
#include "tests/support/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzFile file(data, size);
  FileInfo info{};
  static_cast<void>(fileinfo_get(file.path(), &info));
  return 0;
}
