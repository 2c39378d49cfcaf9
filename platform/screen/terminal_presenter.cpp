/*
 * Draws the screen with escape sequences on the terminal's alternate screen, which is entered when
 * the presenter is made and left when it is destroyed or a signal's clean-up runs. Each show asks
 * for the terminal's size afresh, divides it between the adapter's screen and the board, and
 * gathers the whole frame in one string before writing it. Text goes out cell by cell, pictures as
 * half blocks scaled by fit, which also decides where the board goes.
 */
#include "platform/screen/terminal_presenter.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/screen/console.h"
#include "platform/video/cp437.h"
#include "platform/host/signal_cleanup.h"

namespace platform {
namespace {

constexpr char kEnter[] = "\x1b[?1049h\x1b[?25l\x1b[2J";
// Colours are reset and the cursor shown before the normal screen returns, so the last frame's
// settings do not stay on it.
constexpr char kLeave[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

void leave_screen() { stdout_write_all(kLeave, sizeof kLeave - 1); }  // async-signal-safe

void colour(std::string& out, bool background, Rgb c) {
  char sgr[32];
  std::snprintf(sgr, sizeof sgr, "\x1b[%d;2;%u;%u;%um", background ? 48 : 38, c.r, c.g, c.b);
  out += sgr;
}

// Rows and columns count from 0 here, from 1 in the terminal.
void move_to(std::string& out, int row, int column) {
  char csi[32];
  std::snprintf(csi, sizeof csi, "\x1b[%d;%dH", row + 1, column + 1);
  out += csi;
}

Rgb pixel(const ScreenPicture& p, int x, int y) {
  const uint8_t* px = p.rgb.data() + (size_t{static_cast<size_t>(y)} * p.width + static_cast<size_t>(x)) * 3;
  return {px[0], px[1], px[2]};
}

bool same(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

class TerminalPresenter : public Presenter {
 public:
  TerminalPresenter() {
    stdout_write_all(kEnter, sizeof kEnter - 1);
    signal_cleanup_add(leave_screen);
  }
  ~TerminalPresenter() override { leave_screen(); }

  void show(const ScreenPicture& picture, const TextScreen* text, const ScreenPicture* board) override {
    winsize ws{};
    // Output that is no terminal, or one that tells no width, is drawn as 25 rows of 80 columns.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) ws = {25, 80, 0, 0};
    Area screen{0, 0, ws.ws_row, ws.ws_col}, board_area{};
    if (board != nullptr) split(picture, text, *board, screen, board_area);
    std::string out = "\x1b[?25l\x1b[0m\x1b[2J";
    // The board comes first because draw_text ends by placing the visible cursor, which later
    // output would move.
    if (board != nullptr) draw_blocks(out, *board, board_area);
    if (text != nullptr) draw_text(out, *text, screen.rows, screen.columns);
    else draw_blocks(out, picture, screen);
    stdout_write_all(out.data(), out.size());
  }

 private:
  static void draw_text(std::string& out, const TextScreen& t, int rows, int columns) {
    for (int row = 0; row < std::min<int>(t.rows, rows); ++row) {
      move_to(out, row, 0);
      bool first = true;
      Rgb fg{}, bg{};
      for (int col = 0; col < std::min<int>(t.columns, columns); ++col) {
        uint16_t cell = t.cells[size_t{static_cast<size_t>(row)} * t.columns + static_cast<size_t>(col)];
        auto attribute = static_cast<uint8_t>(cell >> 8);
        Rgb f = text_colour(attribute & 0x0F), b = text_colour(text_background(attribute));
        // Colours are sent only where they change, and at each row's first cell, where fg and bg
        // hold no sent colour yet.
        if (first || !same(f, fg)) colour(out, false, f);
        if (first || !same(b, bg)) colour(out, true, b);
        first = false;
        fg = f;
        bg = b;
        append_utf8(out, cp437_to_unicode(static_cast<uint8_t>(cell)));
      }
    }
    out += "\x1b[0m";
    if (t.cursor_shown && t.cursor_row < rows && t.cursor_column < columns) {
      move_to(out, t.cursor_row, t.cursor_column);
      out += "\x1b[?25h";
    }
  }

  struct Area {
    int top, left, rows, columns;
  };

  // The scale at which a picture fills as much of an area as its shape lets it.
  static double fit(const ScreenPicture& p, int rows, int columns) {
    if (p.width == 0 || p.height == 0 || rows <= 0 || columns <= 0) return 0;
    // A cell holds two pixels one above the other, so rows count double: 640 x 400 in 24 rows of
    // 80 columns gives the smaller of 0.125 and 0.12.
    return std::min(static_cast<double>(columns) / p.width, 2.0 * rows / p.height);
  }

  // The board's picture beside the adapter's screen or below it, whichever
  // shows it larger while the screen keeps its whole text (a picture shares
  // the terminal by its size); the whole terminal when the adapter shows
  // nothing yet.
  static void split(const ScreenPicture& picture, const TextScreen* text, const ScreenPicture& board_picture,
                    Area& screen, Area& board) {
    board = screen;
    if (picture.width == 0 && text == nullptr) {
      screen = {0, 0, 0, 0};
      return;
    }
    int width =
        text != nullptr ? text->columns : screen.columns * picture.width / (picture.width + board_picture.width);
    int height = text != nullptr ? text->rows : screen.rows * picture.height / (picture.height + board_picture.height);
    Area beside{0, width + 1, screen.rows, screen.columns - width - 1};
    Area below{height + 1, 0, screen.rows - height - 1, screen.columns};
    // For an 80 x 25 text in 40 rows of 100 columns, 19 columns remain beside it (scale 0.037) and
    // 14 rows below (0.058), so the board goes below.
    if (fit(board_picture, beside.rows, beside.columns) >= fit(board_picture, below.rows, below.columns) &&
        beside.columns > 0) {
      board = beside;
      screen.columns = width;
    } else {
      board = below;
      screen.rows = height;
    }
  }

  // Nearest pixels on a grid of columns x 2 rows, the picture's shape kept.
  static void draw_blocks(std::string& out, const ScreenPicture& p, const Area& area) {
    double scale = fit(p, area.rows, area.columns);
    if (scale == 0) return;
    // However small the scale, at least one cell is drawn.
    int w = std::max(1, static_cast<int>(p.width * scale)), h = std::max(2, static_cast<int>(p.height * scale));
    for (int row = 0; row < (h + 1) / 2; ++row) {
      move_to(out, area.top + row, area.left);
      for (int x = 0; x < w; ++x) {
        // An odd h, or the minimum height above, can lead past the last pixel line, so each index
        // is held inside the picture.
        int sx = std::min<int>(p.width - 1, static_cast<int>(x / scale));
        int top = std::min<int>(p.height - 1, static_cast<int>(2 * row / scale));
        int bottom = std::min<int>(p.height - 1, static_cast<int>((2 * row + 1) / scale));
        colour(out, false, pixel(p, sx, top));
        colour(out, true, pixel(p, sx, bottom));
        out += "\u2580";
      }
      out += "\x1b[0m";
    }
  }
};

}  // namespace

std::unique_ptr<Presenter> open_terminal_presenter() { return std::make_unique<TerminalPresenter>(); }

}  // namespace platform
