// A way of showing the screen to a person (IMGPC_SCREEN): the window or the
// terminal. The screen hub (screen.h) hands it each changed picture, the
// adapter's and the TARGA board's.
#pragma once
#include "platform/screen/screen_renderer.h"

namespace platform {

class Presenter {
 public:
  virtual ~Presenter() = default;
  // text is the cells of a text mode, else null; board is the TARGA board's
  // picture once a program started the board, else null. An empty picture
  // shows nothing.
  virtual void show(const ScreenPicture& picture, const TextScreen* text, const ScreenPicture* board) = 0;
  // Host events (a window's keys and closing) taken in; nothing by default.
  virtual void pump() {}
};

}  // namespace platform
