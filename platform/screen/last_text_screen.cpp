#include "platform/screen/last_text_screen.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>

#include "platform/screen/console.h"
#include "platform/video/vga.h"

namespace platform {
namespace {

// Two slots: the main thread fills the one not published, then publishes it,
// so a signal handler always reads a whole text. Once the text is being
// written nothing is filled any more.
struct Kept {
  std::array<std::unique_ptr<const std::string>, 2> slots;
  std::atomic<int> published{-1};
  std::atomic<bool> written{false};
  bool noted = false;
  uint32_t generation = 0;  // of the adapter when last noted
};

// Set up before the program starts, so that a signal handler never has to.
constinit Kept kept;

}  // namespace

std::string lasting_text(const TextScreen& text) {
  if (text.rows == 0) return "";
  int cursor_row = std::min<int>(text.cursor_row, text.rows - 1);
  std::string out, blank_rows;
  for (int row = 0; row <= cursor_row; ++row) {
    std::string line = text_row(text, row);
    if (line.empty()) {
      blank_rows += '\n';  // a blank row counts only when something follows it
      continue;
    }
    out += blank_rows + line + '\n';
    blank_rows.clear();
  }
  if (out.empty()) return "";
  // Blank rows before a blank cursor's row are line feeds the program wrote.
  return out + blank_rows.substr(std::min<size_t>(1, blank_rows.size()));
}

void last_text_screen_note() {
  Kept& k = kept;
  if (k.noted && k.generation == vga().generation) return;
  k.noted = true;
  k.generation = vga().generation;
  TextScreen text;
  if (!capture_text_screen(text)) return;
  std::string rows = lasting_text(text);
  if (rows.empty() || k.written.load()) return;
  int slot = k.published.load() == 0 ? 1 : 0;
  k.slots[static_cast<size_t>(slot)] = std::make_unique<const std::string>(std::move(rows));
  k.published.store(slot);
}

void last_text_screen_write() {
  Kept& k = kept;
  if (k.written.exchange(true)) return;
  int slot = k.published.load();
  if (slot < 0) return;
  const std::string& text = *k.slots[static_cast<size_t>(slot)];
  stdout_write_all(text.data(), text.size());
}

std::string last_text_screen_kept() {
  int slot = kept.published.load();
  return slot < 0 ? "" : *kept.slots[static_cast<size_t>(slot)];
}

void last_text_screen_reset() {
  Kept& k = kept;
  k.published.store(-1);
  k.written.store(false);
  k.noted = false;
  k.slots = {};
}

}  // namespace platform
