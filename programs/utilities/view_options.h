// IMGVIEW's options: where, for how long and at which position every image
// of a run is shown.
#pragma once
#include <cstdint>
#include <string>

#include "programs/utilities/option_result.h"

enum ViewTarget : int16_t { VIEW_TARGET_TARGA = 1, VIEW_TARGET_VGA = 2 };

struct ViewerOptions {
  int16_t view_width;  // no option sets it: the image's own size
  int16_t view_height;
  int16_t pos_x;         // /X
  int16_t pos_y;         // /Y
  int16_t show_seconds;  // /T
  int16_t view_target;   // /TA the board, /V the VGA screen
};

inline constexpr ViewerOptions kViewerDefaults{0, 0, 0, 0, 99, VIEW_TARGET_VGA};

extern ViewerOptions viewer_options;

// text is the option after its "/", upper-cased. /X# and /Y# take 1 to
// 1024, /T# 0 or more (the value is stored before it is tested); /TA starts
// the board at once (the program ends with status 0 after its message when
// none answers); /V picks the VGA screen and, with V320, V640, V800 or V1024
// in it, sets that resolution at once. Any other option is taken and does
// nothing. OPTION_REJECTED when the value is out of range.
OptionResult viewer_parse_option(const std::string& text);
