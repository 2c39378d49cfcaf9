#include "platform/screen/screen.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/screen/frame_files.h"
#include "platform/screen/held_console_text.h"
#include "platform/screen/last_text_screen.h"
#include "platform/host/settings.h"
#include "platform/host/signal_cleanup.h"
#include "platform/targa/targa_board.h"
#include "platform/screen/targa_picture.h"
#include "platform/screen/terminal_presenter.h"
#include "platform/video/vga.h"
#include "platform/video/video_bios.h"
#include "platform/screen/window_presenter.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollInterval = std::chrono::milliseconds(40);

struct Screen {
  bool started = false;
  std::unique_ptr<Presenter> presenter;
  bool takes_events = false;
  std::optional<std::string> frames;
  uint32_t rendered_generation = 0;
  ScreenPicture picture;
  bool is_text = false;
  TextScreen text;
  std::optional<ScreenPicture> presented, framed;
  std::optional<std::string> framed_text;
  uint32_t board_generation = 0;
  ScreenPicture board;  // empty until a program starts the board
  std::optional<ScreenPicture> board_presented, board_framed;
  Clock::time_point last_poll{};
};

Screen& screen() {
  static auto* s = new Screen;  // outlives static destruction for the exit hook
  return *s;
}

std::unique_ptr<Presenter> choose_presenter(bool& takes_events) {
  std::string wanted = setting_text("SCREEN").value_or("");
  takes_events = false;
  if (wanted == "none") return nullptr;
  if (wanted.empty() || wanted == "window") {
    if (auto window = open_window_presenter()) {
      takes_events = true;
      return window;
    }
    if (wanted == "window") std::fprintf(stderr, "stand-in PC: no graphical display for the window\n");
  }
  if (wanted == "terminal" || (wanted.empty() && isatty(STDOUT_FILENO))) return open_terminal_presenter();
  if (!wanted.empty() && wanted != "window")
    std::fprintf(stderr, "stand-in PC: %sSCREEN=%s is not window, terminal or none\n", kSettingPrefix, wanted.c_str());
  return nullptr;
}

bool adapter_in_use() { return video_bios_console_on_screen(); }
bool board_in_use() { return targa_board_state().started; }

void note_text() {
  if (adapter_in_use()) last_text_screen_note();
}

// Async-signal-safe, so a signal's clean-up can write it too.
void write_what_stays() {
  held_console_text_write();
  last_text_screen_write();
}

// At exit: the screen ends, then what the last text screen said (or the text
// no screen showed) follows on the normal screen.
void screen_end() {
  screen_shutdown();
  std::fflush(stdout);
  note_text();
  write_what_stays();
}

// Hooked before any presenter adds its own signal action, so the text comes
// after the terminal's normal screen is back on a signal too.
void hook_the_end() {
  static bool hooked = false;
  if (hooked) return;
  hooked = true;
  std::atexit(screen_end);
  signal_cleanup_add(write_what_stays);
}

// True once the screen is in use; starts it on the first call after a
// program set a mode or started the board.
bool in_use() {
  Screen& s = screen();
  if (s.started) return true;
  if (!adapter_in_use() && !board_in_use()) return false;
  hook_the_end();
  s.started = true;
  s.frames = setting_text("FRAMES");
  s.presenter = choose_presenter(s.takes_events);
  s.rendered_generation = vga().generation - 1;
  s.board_generation = targa_board_state().generation - 1;
  return true;
}

// The adapter's picture stays empty until a program sets a mode, the board's
// until a program starts it.
void render_if_changed() {
  Screen& s = screen();
  if (s.rendered_generation != vga().generation && adapter_in_use()) {
    s.rendered_generation = vga().generation;
    s.picture = render_screen();
    s.is_text = capture_text_screen(s.text);
  }
  if (s.board_generation != targa_board_state().generation && board_in_use()) {
    s.board_generation = targa_board_state().generation;
    s.board = render_targa_picture();
  }
}

std::optional<ScreenPicture> board_shown() {
  const ScreenPicture& board = screen().board;
  return board.width > 0 ? std::optional(board) : std::nullopt;
}

void present() {
  Screen& s = screen();
  if (!s.presenter) return;
  render_if_changed();
  std::optional<ScreenPicture> board = board_shown();
  if (s.presented && *s.presented == s.picture && s.board_presented == board) return;
  s.presenter->show(s.picture, s.is_text ? &s.text : nullptr, board ? &s.board : nullptr);
  s.presented = s.picture;
  s.board_presented = std::move(board);
}

// A frame number for each wait at which either picture changed, with the
// files of what changed.
void write_frame() {
  Screen& s = screen();
  if (!s.frames) return;
  render_if_changed();
  std::optional<std::string> text;
  if (s.is_text) text = text_frame(s.text);
  bool screen_changed = s.picture.width > 0 && !(s.framed && *s.framed == s.picture && s.framed_text == text);
  std::optional<ScreenPicture> board = board_shown();
  bool board_changed = board && s.board_framed != board;
  if (!screen_changed && !board_changed) return;
  frame_files_write(*s.frames, screen_changed ? s.picture : ScreenPicture{},
                    screen_changed && s.is_text ? &s.text : nullptr, board_changed ? &s.board : nullptr);
  if (screen_changed) {
    s.framed = s.picture;
    s.framed_text = text;
  }
  if (board_changed) s.board_framed = std::move(board);
}

}  // namespace

void screen_poll() {
  if (!in_use()) return;
  note_text();
  Screen& s = screen();
  if (s.presenter) s.presenter->pump();
  Clock::time_point now = Clock::now();
  if (now - s.last_poll < kPollInterval) return;
  s.last_poll = now;
  present();
}

void screen_wait_point() {
  if (!in_use()) return;
  note_text();
  if (screen().presenter) screen().presenter->pump();
  present();
  write_frame();
}

bool screen_has_events() { return in_use() && screen().takes_events; }

bool screen_shows_console() { return in_use() && screen().presenter != nullptr; }

void screen_before_mode_set() {
  note_text();
  hook_the_end();
}

void screen_shutdown() {
  Screen& s = screen();
  if (!s.started) return;
  write_frame();
  s.presenter.reset();
  s.takes_events = false;
}

void screen_reset() {
  screen_shutdown();
  screen() = Screen{};
  frame_files_reset();
  last_text_screen_reset();
  held_console_text_reset();
}

}  // namespace platform
