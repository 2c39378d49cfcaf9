/*
 * Supplies the menu items that work on the TARGA board, as a table pairing each number with a
 * function. Apart from show_board, an item first checks the session's targa_ready flag through
 * require_board and stops with a message when the board is not ready. The file viewers share
 * view_file, which asks for name, position and size and then calls the viewer given in a
 * BoardView. Each outcome is told on the text screen, where the menu's messages go.
 */
#include "programs/menu/menu_targa.h"

#include <array>

#include "codec/drivers/screen_doors.h"
#include "codec/drivers/targa_screen_compress.h"
#include "core/errors.h"
#include "display/console/console_wait.h"
#include "display/targa/targa_driver.h"
#include "display/targa/targa_view.h"
#include "display/view/view_file.h"
#include "platform/screen/console.h"
#include "programs/menu/menu_compress.h"

namespace {

constexpr const char* kBoardError = "Error: TARGA board initialization.  Press any key to continue.";

bool require_board(const MenuSession& s, const char* guard_text) {
  if (s.targa_ready != 0) return true;
  menu_fail("%s", guard_text);
  return false;
}

void view_image(MenuSession& s) {
  // The board is tested first and || stops at the first refusal, so one message appears even when
  // both board and image are missing.
  if (!require_board(s, kBoardError) || !menu_require_image(s, kMenuNoImage)) return;
  menu_report(targa_view_bitmap(s.image_bitmap, 0, 0),
              "BitMap viewed to TARGA successfully.  Press any key to continue.",
              "Error: %d viewing to the TARGA screen.  Press any key to continue.");
}

using FileViewer = ErrorCode (*)(const char*, int16_t, int16_t, int16_t, int16_t);

// What differs between the file viewers. failure must hold one %d for the result code; guard and
// height_prompt have defaults, so most rows name just a viewer and a failure text.
struct BoardView {
  FileViewer viewer;
  const char* failure;
  const char* guard = kBoardError;
  const char* height_prompt = kMenuHeightPrompt;
};

void view_file(MenuSession& s, const BoardView& v) {
  if (!require_board(s, v.guard)) return;
  menu_ask_input_name(s);
  const MenuPlacement p = menu_ask_placement(v.height_prompt);
  // The questions ask for the position before the size, but the viewer takes width and height
  // first.
  const int result = v.viewer(s.input_name.c_str(), p.width, p.height, p.x, p.y);
  if (result == ERR_OK)
    platform::dos_print("%s successfully loaded to TARGA. Press any key to continue.", s.input_name.c_str());
  else menu_fail(v.failure, result);
}

constexpr const char* kViewingFailure = "Error: %d viewing to the TARGA. Press any key to continue.";

void view_tga(MenuSession& s) {
  // The two members left out of the braces keep their defaults, kBoardError and kMenuHeightPrompt.
  view_file(s, {view_tga_on_targa, "Error: %d Viewing to the TARGA. Press any key to continue."});
}
void view_pcx(MenuSession& s) { view_file(s, {view_pcx_on_targa, kViewingFailure}); }
void view_gif(MenuSession& s) {
  view_file(s, {view_gif_on_targa, "Error: %d viewing to TARGA. Press any key to continue."});
}
void view_tif(MenuSession& s) { view_file(s, {view_tif_on_targa, kViewingFailure}); }
void view_bmp(MenuSession& s) {
  view_file(s, {view_bmp_on_targa, kViewingFailure, "Error: TARGA board initialization. Press any key to continue.",
                "Display height, or 0 for current Heigth in the file: "});
}

void decompress_file(MenuSession& s) {
  if (!require_board(s, "Error: Cannot initialize TARGA board.  Press any key to continue.")) return;
  menu_ask_input_name(s);
  const MenuPosition at = menu_ask_position();
  const int result = decompress_to_targa(s.input_name.c_str(), at.x, at.y);
  if (result == ERR_OK)
    platform::dos_print("Decompress %s to TARGA screen. Press any key to continue.", s.input_name.c_str());
  else menu_fail("Error: %d Decompressing to TARGA. Press any key to continue.", result);
}

void compress_screen(MenuSession& s) {
  if (!require_board(s, "Error: Cannot initialize TARGA board.  Press any key to continue.")) return;
  menu_ask_output_name(s);
  const int32_t format = menu_ask_compress_format();
  const int16_t qfactor = menu_ask_qfactor(s);
  // ERR_QFACTOR comes back in place of a quality factor, so it must be caught here, before it
  // could be passed on as one.
  if (qfactor == ERR_QFACTOR) {
    menu_fail("Error: Bad qfactor. Press any key to continue.");
    return;
  }
  // The format answer is 32 bits wide and is held at the 16-bit limits, so a huge number cannot
  // wrap round into another format's value.
  const int result = compress_targa_screen(s.output_name.c_str(), menu_saturate16(format), qfactor);
  if (result == ERR_OK)
    platform::dos_print("File: %s TARGA screen compressed. Press any key to continue.", s.output_name.c_str());
  else menu_fail("Error: %d TARGA screen compression.", result);
}

// Runs with or without a board: the driver's records exist once the start was tried.
void show_board(MenuSession&) {
  // Begin and end form a pair around the wait; an early return between them would skip
  // targa_show_end.
  targa_show_begin();
  console_wait_seconds(99);
  targa_show_end();
}

// The size must follow the rows: a spare entry would be zero-filled, with number 0 and a null run.
// The array has static storage, so the span handed out below stays valid for the whole run.
constexpr std::array<MenuItem, 9> kItems = {{
    {20, view_image},
    {22, view_tga},
    {24, view_pcx},
    {26, view_gif},
    {28, view_tif},
    {30, view_bmp},
    {32, decompress_file},
    {44, compress_screen},
    {99, show_board},
}};

}  // namespace

std::span<const MenuItem> menu_targa_items() { return kItems; }
