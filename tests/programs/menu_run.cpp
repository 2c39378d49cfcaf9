/*
 * Runs the menu program through the shell and turns what it leaves behind into a MenuRun. run_menu
 * builds the command, waits for its end, and then collects the error text and the frame files,
 * with read_frame parsing each text frame. Text searches and bell counts work on that copy in
 * memory. Board pictures are looked up on disk at the time of the call, so the scratch directory
 * must still exist then.
 */
#include "tests/programs/menu_run.h"

#include <algorithm>
#include <sstream>

#include "tests/support/process_run.h"

namespace {

MenuRun::Screen read_frame(const std::filesystem::path& path) {
  MenuRun::Screen screen;
  // 0007.txt gives 7. A name that does not start with a number makes stoi throw.
  screen.number = std::stoi(path.stem().string());
  std::istringstream lines(file_bytes<std::string>(path));
  std::getline(lines, screen.head);
  for (std::string row; std::getline(lines, row);) screen.rows.push_back(row);
  return screen;
}

}  // namespace

std::string MenuRun::Screen::text() const {
  std::string out;
  for (const std::string& row : rows) out += row + std::string(row.size() < 80 ? 80 - row.size() : 0, ' ');
  return out;
}

std::string MenuRun::board_picture_at(const Screen& screen) const {
  // Goes back to the newest picture at or before the screen: with files 0003 and 0006, screen 7
  // gets 0006.
  for (int n = screen.number; n > 0; --n) {
    char name[32];
    std::snprintf(name, sizeof name, "%04d-targa.png", n);
    if (std::filesystem::exists(frames / name)) return (frames / name).string();
  }
  return "";
}

size_t MenuRun::bells() const { return static_cast<size_t>(std::count(output.begin(), output.end(), '\a')); }

const MenuRun::Screen* MenuRun::screen_with(const std::string& text) const {
  for (const Screen& s : screens)
    if (s.text().find(text) != std::string::npos) return &s;
  return nullptr;
}

std::string menu_answers(const std::vector<std::string>& answers) {
  std::string keys;
  for (const std::string& a : answers) keys += a + "{Enter}";
  return keys;
}

MenuRun run_menu(const ScratchDir& dir, const std::string& keys, const std::string& environment) {
  // The count runs on across calls, so runs sharing a directory never mix their frames.
  static int run_number = 0;
  const std::filesystem::path frames = dir.path() / ("frames-" + std::to_string(++run_number));
  const std::string errors = frames.string() + ".err";
  const std::string command =
      "cd " + shell_quoted(dir.path().string()) +
      " && IMGPC_SCREEN=none IMGPC_CLOCK=virtual IMGPC_FRAMES=" + shell_quoted(frames.string()) +
      " IMGPC_KEYS=" + shell_quoted(keys) + " " + environment + " " + shell_quoted(IMGMENU_PATH) + " </dev/null 2>" +
      shell_quoted(errors);
  MenuRun run;
  run.frames = frames;
  const ProcessRun process = run_process(command);
  run.status = process.status;
  run.output = process.output;
  run.errors = file_bytes<std::string>(errors);
  std::vector<std::filesystem::path> texts;
  // With an error code, a missing frame directory gives an empty list instead of an exception.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(frames, ignored)) {
    const std::filesystem::path& path = entry.path();
    if (path.extension() == ".txt") texts.push_back(path);
    // The length of 4 keeps out the board's NNNN-targa files.
    if (path.extension() == ".png" && path.stem().string().size() == 4 &&
        !std::filesystem::exists(std::filesystem::path(path).replace_extension(".txt")))
      run.pictures.push_back(path.string());
  }
  std::sort(texts.begin(), texts.end());
  std::sort(run.pictures.begin(), run.pictures.end());
  for (const auto& path : texts) run.screens.push_back(read_frame(path));
  std::filesystem::remove(errors, ignored);
  return run;
}
