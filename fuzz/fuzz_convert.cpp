// File conversion of arbitrary bytes: the identified format's reader, a
// resize on some inputs, and every writer at its depths in turn. Any result
// but a crash, hang or leak.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/errors.h"
#include "core/file_format.h"
#include "core/fileinfo.h"
#include "formats/file_conversion.h"
#include "fuzz/fuzz_picture_size.h"
#include "tests/support/fuzz_file.h"

namespace {

struct Target {
  int format, bits;
};
constexpr std::array<Target, 8> kTargets = {{{FMT_TGA, 24},
                                             {FMT_BMP, 8},
                                             {FMT_BMP_OS2, 4},
                                             {FMT_PCX, 1},
                                             {FMT_PCX, 24},
                                             {FMT_GIF, 8},
                                             {FMT_TIF, 8},
                                             {FMT_TIF, 24}}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzFile file(data, size);
  FileInfo info{};
  if (fileinfo_get(file.path(), &info) != ERR_OK || !fuzz_picture_small(info)) return 0;
  const Target t = kTargets[size % kTargets.size()];
  const bool resize = size % 3 == 0;
  const std::string out = file.path() + ".out";
  static_cast<void>(convert_file(file.path().c_str(), info.Format, out.c_str(), t.format,
                                 resize ? 1 + info.Width / 3 : 0, resize ? 1 + info.Height / 2 : 0, t.bits));
  std::remove(out.c_str());
  return 0;
}
