/*
 * Draws the emulated screen, and the board's picture if there is one, on a terminal with escape
 * sequences and 24-bit colour. Constructing the presenter switches to the alternate screen and
 * registers the restoring sequence for signals; destroying it writes the same sequence. Each show
 * call asks for the terminal size, divides the area, builds a whole frame in one string and then
 * writes it. Text screens are drawn as characters, pictures as half-block cells.
 */
#include "platform/terminal_presenter.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/cp437.h"
#include "platform/signal_cleanup.h"

namespace platform {
namespace {

constexpr char kEnter[] = "\x1b[?1049h\x1b[?25l\x1b[2J";
constexpr char kLeave[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr int kSideBySideColumns = 120;

// Continues after partial writes, and drops the remainder on an error or a zero-length write.
void write_all(const char* data, size_t n) {
  while (n > 0) {
    ssize_t w = write(STDOUT_FILENO, data, n);
    if (w <= 0) return;
    data += w;
    n -= static_cast<size_t>(w);
  }
}

void leave_screen() { write_all(kLeave, sizeof kLeave - 1); }  // async-signal-safe

void colour(std::string& out, bool background, Rgb c) {
  char sgr[32];
  std::snprintf(sgr, sizeof sgr, "\x1b[%d;2;%u;%u;%um", background ? 48 : 38, c.r, c.g, c.b);
  out += sgr;
}

// Takes positions counted from 0, while the terminal counts from 1.
void move_to(std::string& out, int row, int column) {
  char csi[32];
  std::snprintf(csi, sizeof csi, "\x1b[%d;%dH", row + 1, column + 1);
  out += csi;
}

// Does no bounds check; draw_blocks clamps its coordinates before calling.
Rgb pixel(const ScreenPicture& p, int x, int y) {
  const uint8_t* px = p.rgb.data() + (size_t{static_cast<size_t>(y)} * p.width + static_cast<size_t>(x)) * 3;
  return {px[0], px[1], px[2]};
}

bool same(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

class TerminalPresenter : public Presenter {
 public:
  TerminalPresenter() {
    write_all(kEnter, sizeof kEnter - 1);
    signal_cleanup_add(leave_screen);
  }
  ~TerminalPresenter() override { leave_screen(); }

  void show(const ScreenPicture& picture, const TextScreen* text, const ScreenPicture* board) override {
    winsize ws{};
    // Asking on each frame lets a resized terminal take effect at the next show. The fallback is
    // 25 rows by 80 columns.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) ws = {25, 80, 0, 0};
    Area screen{0, 0, ws.ws_row, ws.ws_col}, board_area{};
    if (board != nullptr) split(picture, text, screen, board_area);
    std::string out = "\x1b[?25l\x1b[0m\x1b[2J";
    // The board goes first because draw_text ends by placing and showing the cursor, which later
    // drawing would move.
    if (board != nullptr) draw_blocks(out, *board, board_area);
    if (text != nullptr)
      draw_text(out, *text, screen.rows, screen.columns);
    else
      draw_blocks(out, picture, screen);
    write_all(out.data(), out.size());
  }

 private:
  // Draws from the terminal's top left corner, which split keeps as the screen's origin, and clips
  // what does not fit.
  static void draw_text(std::string& out, const TextScreen& t, int rows, int columns) {
    for (int row = 0; row < std::min<int>(t.rows, rows); ++row) {
      move_to(out, row, 0);
      bool first = true;
      Rgb fg{}, bg{};
      for (int col = 0; col < std::min<int>(t.columns, columns); ++col) {
        uint16_t cell = t.cells[size_t{static_cast<size_t>(row)} * t.columns + static_cast<size_t>(col)];
        auto attribute = static_cast<uint8_t>(cell >> 8);
        Rgb f = text_colour(attribute & 0x0F), b = text_colour(text_background(attribute));
        // Colour codes are sent when a colour changes, and afresh at the start of each row.
        if (first || !same(f, fg)) colour(out, false, f);
        if (first || !same(b, bg)) colour(out, true, b);
        first = false;
        fg = f;
        bg = b;
        append_utf8(out, cp437_to_unicode(static_cast<uint8_t>(cell)));
      }
    }
    out += "\x1b[0m";
    // The frame began by hiding the cursor, so one that is off or outside the area stays hidden.
    if (t.cursor_shown && t.cursor_row < rows && t.cursor_column < columns) {
      move_to(out, t.cursor_row, t.cursor_column);
      out += "\x1b[?25h";
    }
  }

  struct Area {
    int top, left, rows, columns;
  };

  // The board beside the adapter's screen on a wide terminal, below it on a
  // narrow one; the whole terminal when the adapter shows nothing yet.
  static void split(const ScreenPicture& picture, const TextScreen* text, Area& screen, Area& board) {
    board = screen;
    if (picture.width == 0 && text == nullptr) {
      screen = {0, 0, 0, 0};
    } else if (screen.columns >= kSideBySideColumns) {
      // On 160 columns an 80-column text keeps 80, and the board gets 79 from column 81, with one
      // left blank between. The board's size is worked out before screen.columns shrinks.
      int width = text != nullptr ? std::min<int>(text->columns, screen.columns / 2) : screen.columns / 2;
      board.left = width + 1;
      board.columns = screen.columns - width - 1;
      screen.columns = width;
    } else {
      // Text as tall as the terminal leaves the board -1 rows, which draw_blocks takes as nothing
      // to draw.
      int height = text != nullptr ? std::min<int>(text->rows, screen.rows) : screen.rows / 2;
      board.top = height + 1;
      board.rows = screen.rows - height - 1;
      screen.rows = height;
    }
  }

  // Nearest pixels on a grid of columns x 2 rows, the picture's shape kept.
  static void draw_blocks(std::string& out, const ScreenPicture& p, const Area& area) {
    if (p.width == 0 || p.height == 0 || area.rows <= 0 || area.columns <= 0) return;
    // A cell holds two pixels one above the other, hence twice the rows. A 640x400 picture on
    // 80x25 scales by 0.125 to 80x50 pixels, filling 25 rows.
    double scale = std::min(static_cast<double>(area.columns) / p.width, 2.0 * area.rows / p.height);
    int w = std::max(1, static_cast<int>(p.width * scale)), h = std::max(2, static_cast<int>(p.height * scale));
    for (int row = 0; row < (h + 1) / 2; ++row) {
      move_to(out, area.top + row, area.left);
      for (int x = 0; x < w; ++x) {
        // The clamps keep rounding from reaching past the last column or line.
        int sx = std::min<int>(p.width - 1, static_cast<int>(x / scale));
        int top = std::min<int>(p.height - 1, static_cast<int>(2 * row / scale));
        int bottom = std::min<int>(p.height - 1, static_cast<int>((2 * row + 1) / scale));
        colour(out, false, pixel(p, sx, top));
        colour(out, true, pixel(p, sx, bottom));
        // The upper half block shows the foreground as the top pixel and the background as the
        // bottom one.
        out += "\u2580";
      }
      out += "\x1b[0m";
    }
  }
};

}  // namespace

std::unique_ptr<Presenter> open_terminal_presenter() { return std::make_unique<TerminalPresenter>(); }

}  // namespace platform
