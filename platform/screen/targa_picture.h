// What the TARGA board's own monitor shows: board lines 479 (top) down to 0
// (bottom), 512 pixels each, as R, G, B. 8-bit pixels are grey levels, 5-5-5
// words and B, G, R bytes their colours. Black while the board's display is
// off (control-word state bits 0-1 clear); empty without a board.
#pragma once
#include "platform/screen/screen_renderer.h"

namespace platform {

inline constexpr int kTargaPictureWidth = 512;
inline constexpr int kTargaPictureHeight = 480;

ScreenPicture render_targa_picture();

}  // namespace platform
