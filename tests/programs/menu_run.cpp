#include "tests/programs/menu_run.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

MenuRun::Screen read_frame(const std::filesystem::path& path) {
  MenuRun::Screen screen;
  screen.number = std::stoi(path.stem().string());
  std::istringstream lines(file_bytes(path));
  std::getline(lines, screen.head);
  for (std::string row; std::getline(lines, row);) screen.rows.push_back(row);
  return screen;
}

}  // namespace

std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string MenuRun::Screen::text() const {
  std::string out;
  for (const std::string& row : rows) out += row + std::string(row.size() < 80 ? 80 - row.size() : 0, ' ');
  return out;
}

std::string MenuRun::board_picture_at(const Screen& screen) const {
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
  static int run_number = 0;
  const std::filesystem::path frames = dir.path() / ("frames-" + std::to_string(++run_number));
  const std::string errors = frames.string() + ".err";
  const std::string command = "cd " + quoted(dir.path().string()) + " && IMGPC_SCREEN=none IMGPC_CLOCK=virtual " +
                              "IMGPC_FRAMES=" + quoted(frames.string()) + " IMGPC_KEYS=" + quoted(keys) + " " +
                              environment + " " + quoted(IMGMENU_PATH) + " </dev/null 2>" + quoted(errors);
  MenuRun run;
  run.frames = frames;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  const int wait_status = pclose(pipe);
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  run.errors = file_bytes(errors);
  std::vector<std::filesystem::path> texts;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(frames, ignored)) {
    const std::filesystem::path& path = entry.path();
    if (path.extension() == ".txt") texts.push_back(path);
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
