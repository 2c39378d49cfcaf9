// Frame files (IMGPC_FRAMES=DIR): each picture the screen shows at a wait or
// at exit, when it changed since the last one, as DIR/NNNN.png (the exact
// RGB picture at 1:1) and, in a text mode, DIR/NNNN.txt: a first line
// "mode 03h page 0 cursor 5,12" (column, row), then the screen's rows as
// UTF-8 (code page 437), trailing blanks cut; the TARGA board's picture as
// DIR/NNNN-targa.png. Numbering starts at 0001; one number a wait, whatever
// changed.
#pragma once
#include <string>

#include "platform/screen/screen_renderer.h"

namespace platform {

// The text frame of a text screen.
std::string text_frame(const TextScreen& text);
// Writes a picture as an 8-bit RGB PNG; false when the file cannot be written.
bool write_png(const std::string& path, const ScreenPicture& picture);

// Writes the next numbered frame into the directory (created when missing):
// the picture unless it is empty, the text and the board's picture unless null.
void frame_files_write(const std::string& directory, const ScreenPicture& picture, const TextScreen* text,
                       const ScreenPicture* board);
void frame_files_reset();  // tests: numbering starts again

}  // namespace platform
