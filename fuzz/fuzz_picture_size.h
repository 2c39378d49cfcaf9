// A valid header may ask for a picture of a billion pixels; loading and
// compressing one takes minutes under the fuzzer and finds nothing a small
// picture does not, so runs that would do it are skipped.
#pragma once
#include <cstdint>
#include <string>

#include "core/errors.h"
#include "core/fileinfo.h"

constexpr int64_t kFuzzMaxPixels = 4'000'000;

// True when the file is a picture its header says is no larger than the cap.
inline bool fuzz_picture_small(const FileInfo& info) {
  return info.Width > 0 && info.Height > 0 && static_cast<int64_t>(info.Width) * info.Height <= kFuzzMaxPixels;
}

// True when identification finds a picture over the cap; files it cannot
// identify still go to the doors, which refuse them their own way.
inline bool fuzz_picture_too_big(const std::string& path) {
  FileInfo info{};
  return fileinfo_get(path, &info) == ERR_OK && !fuzz_picture_small(info);
}
