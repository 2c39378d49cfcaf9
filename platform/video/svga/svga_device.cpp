/*
 * Reads the board settings for family devices: a range-checked revision, and a whole-word search
 * of the variant list.
 */
#include "platform/video/svga/svga_device.h"

#include <cstdio>
#include <string_view>

#include "platform/dos/program_exit.h"
#include "platform/host/settings.h"
#include "platform/video/video_machine.h"

namespace platform {

int svga_revision(int fallback, int low, int high) {
  auto text = setting_text("VIDEO_REVISION");
  if (!text) return fallback;
  // low - 1 is out of range, so getting this default back also ends in the exit.
  int64_t revision = setting_number("VIDEO_REVISION", low - 1);
  if (revision < low || revision > high) {
    std::fprintf(stderr, "stand-in PC: %sVIDEO_REVISION=%s is not a revision of this board (%d to %d)\n",
                 kSettingPrefix, text->c_str(), low, high);
    dos_exit(120);
  }
  return static_cast<int>(revision);
}

bool svga_variant(const char* word) {
  std::string_view rest = video_machine_variants();
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    // With no comma left, npos makes substr take the whole rest, the last word.
    if (rest.substr(0, comma) == word) return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace platform
