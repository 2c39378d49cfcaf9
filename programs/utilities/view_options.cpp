/*
 * Decodes an option by its first letter and stores the result in viewer_options straight away; /TA
 * and /V also act on the board or the resolution while parsing. Of several /TA and /V options the
 * last one decides the target.
 */
#include "programs/utilities/view_options.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/decimal_text.h"
#include "display/vga/display_settings.h"
#include "display/view/svga_mode.h"
#include "display/targa/targa_driver.h"
#include "platform/screen/console.h"
#include "platform/dos/program_exit.h"
#include "programs/utilities/batch.h"

ViewerOptions viewer_options = kViewerDefaults;

namespace {

struct ResolutionWord {
  std::string_view word;
  int16_t index;
};

// Tested in this order; the first one the option holds wins.
constexpr std::array<ResolutionWord, 4> kResolutionWords = {{
    {"V320", VGA_RES_320X200},
    {"V640", VGA_RES_640X480},
    {"V800", VGA_RES_800X600},
    {"V1024", VGA_RES_1024X768},
}};

// Limits the value where a plain cast would wrap: 70000 becomes 32767, not 4464.
int16_t saturated(int32_t value) { return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX)); }

int take_position(int16_t* position, int32_t value) {
  *position = saturated(value);
  // Tests the full value, not the stored one. X0 and X2000 are both stored and both return -2.
  return value >= 1 && value <= 1024 ? 1 : -2;
}

void start_board() {
  viewer_options.view_target = VIEW_TARGET_TARGA;
  if (targa_open() != 0) return;
  platform::dos_print("TARGA Initialization error\n\n");
  platform::dos_exit(0);
}

void choose_vga(const std::string& text) {
  viewer_options.view_target = VIEW_TARGET_VGA;
  for (const ResolutionWord& w : kResolutionWords) {
    // Looks anywhere in the text, so V8001 still selects 800x600. With no match the resolution
    // stays as it was.
    if (text.find(w.word) != std::string::npos) {
      vga_set_resolution(w.index);
      return;
    }
  }
}

}  // namespace

int viewer_parse_option(const std::string& text) {
  if (text.empty()) return 1;
  // Needs the empty test above, because substr(1) throws on empty text. For a lone letter number
  // is empty.
  const std::string_view number = std::string_view(text).substr(1);
  switch (text[0]) {
    case 'X': return take_position(&viewer_options.pos_x, decimal_text_value(number));
    case 'Y': return take_position(&viewer_options.pos_y, decimal_text_value(number));
    case 'T': {
      // Tested before the number is read, and just the second letter counts, so TARGA starts the
      // board too.
      if (text.size() > 1 && text[1] == 'A') {
        start_board();
        return 1;
      }
      const int32_t seconds = decimal_text_value(number);
      viewer_options.show_seconds = saturated(seconds);
      return seconds >= 0 ? 1 : -2;
    }
    case 'V': choose_vga(text); return 1;
    default: return 1;
  }
}
