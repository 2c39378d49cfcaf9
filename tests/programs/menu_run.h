// IMGMENU run as a separate process in a scratch directory: keys from a
// script, the virtual clock, no presenter, and a text frame at every key
// wait. A run gives its exit status, its standard output (where the screen's
// bells go), its standard error, the screens of its frames, and the TARGA
// board's pictures (its frame files are kept in the scratch directory).
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"

struct MenuRun {
  int status = -1;
  std::string output;
  std::string errors;
  // Each text frame: the first line (mode, page, cursor), then the 25 rows.
  struct Screen {
    int number = 0;  // of the frame file
    std::string head;
    std::vector<std::string> rows;
    // Row n, or an empty row where the frame holds fewer.
    std::string row(size_t n) const { return n < rows.size() ? rows[n] : ""; }
    // The rows padded to 80 columns and joined, so a text that wrapped reads whole.
    std::string text() const;
  };
  std::vector<Screen> screens;

  size_t bells() const;
  // The first screen holding the text (across wrapped rows); null when none.
  const Screen* screen_with(const std::string& text) const;
  bool shows(const std::string& text) const { return screen_with(text) != nullptr; }
  // The last screen's text, for a failure's message; empty when there is none.
  std::string last_text() const { return screens.empty() ? "" : screens.back().text(); }

  // The frame files of graphics screens (NNNN.png without a text frame), in order.
  std::vector<std::string> pictures;

  std::filesystem::path frames;
  // The board's picture (NNNN-targa.png) as it stood at that screen's wait; empty when none was written.
  std::string board_picture_at(const Screen& screen) const;
};

// The answers, each followed by Enter.
std::string menu_answers(const std::vector<std::string>& answers);
// A key that ends the wait after an item; the menu then comes back.
inline const std::string kMenuNextKey = "{Space}";
// Item 100 and its Enter: the end of every complete session.
inline const std::string kMenuExit = "100{Enter}";

// Runs the menu in dir with the keys; environment is put before the command
// ("IMGPC_EMS_KB=0 TMP=..."). Frames go to a directory of their own per run.
MenuRun run_menu(const ScratchDir& dir, const std::string& keys, const std::string& environment = "");
