#include "platform/console_transcript.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/address_space.h"
#include "platform/bios_data_area.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/vga.h"

namespace platform {
namespace {

// A row the console wrote on, as the screen shows it: code page 437, NUL
// cells as blanks, trailing blanks cut.
struct Written {
  std::string cells;
  uint64_t order;  // of the console's first write on it since it was last kept
};

// Kept text; a chunk is whole before it is linked, so a signal handler can
// follow the links.
struct Chunk {
  std::string text;
  std::atomic<Chunk*> next{nullptr};
};

// What a signal handler writes: the chunks up to the last, then the rows
// that still showed.
struct Snapshot {
  const Chunk* last = nullptr;
  std::string showing;
};

struct Transcript {
  // The main thread's.
  std::vector<std::optional<Written>> rows;  // by row of the active page
  uint64_t next_order = 0;
  uint32_t generation = 0;  // of the adapter when last looked at
  bool changed = false;     // since the last snapshot
  Chunk* tail = nullptr;
  // Read by a signal handler: the main thread fills the slot not published,
  // then publishes it.
  std::atomic<Chunk*> head{nullptr};
  std::array<std::unique_ptr<const Snapshot>, 2> slots;
  std::atomic<int> published{-1};
  std::atomic<bool> written{false};
};

// Set up before the program starts, so that a signal handler never has to.
constinit Transcript transcript;

const VideoMode* text_mode() {
  const VideoMode* m = vga().mode;
  return vga().adapter != VideoAdapter::kNone && m != nullptr && is_text(*m) ? m : nullptr;
}

std::string page_row(const VideoMode& m, size_t row) {
  uint16_t columns = bda_word(kBdaColumns);
  std::vector<uint8_t> cells(2u * columns);
  address_copy_out(m.segment, static_cast<uint16_t>(bda_word(kBdaPageStart) + row * cells.size()), cells.data(),
                   static_cast<uint32_t>(cells.size()));
  std::string text(columns, ' ');
  for (size_t column = 0; column < columns; ++column)
    if (cells[2 * column] != 0) text[column] = static_cast<char>(cells[2 * column]);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The rows that pass, in the order the console wrote on them, a line each.
template <class Pass>
std::string lines_of(const Transcript& t, Pass pass) {
  std::vector<const Written*> rows;
  for (const std::optional<Written>& r : t.rows)
    if (r && pass(*r)) rows.push_back(&*r);
  std::sort(rows.begin(), rows.end(), [](const Written* a, const Written* b) { return a->order < b->order; });
  std::string text;
  for (const Written* r : rows) {
    for (char ch : r->cells) append_utf8(text, cp437_to_unicode(static_cast<uint8_t>(ch)));
    text += '\n';
  }
  return text;
}

void append_chunk(Transcript& t, std::string text) {
  if (text.empty()) return;
  auto* chunk = new Chunk{std::move(text)};
  if (t.tail != nullptr)
    t.tail->next.store(chunk);
  else
    t.head.store(chunk);
  t.tail = chunk;
  t.changed = true;
}

// Rows leave the screen in the order the console wrote them: with one, every
// row written before it goes too.
void keep_up_to(Transcript& t, uint64_t order) {
  auto leaving = [order](const Written& r) { return r.order <= order; };
  append_chunk(t, lines_of(t, leaving));
  for (std::optional<Written>& r : t.rows)
    if (r && leaving(*r)) r.reset();
  t.changed = true;
}

void publish(Transcript& t) {
  if (!t.changed || t.written.load()) return;
  t.changed = false;
  int slot = t.published.load() == 0 ? 1 : 0;
  t.slots[static_cast<size_t>(slot)] =
      std::make_unique<const Snapshot>(Snapshot{t.tail, lines_of(t, [](const Written&) { return true; })});
  t.published.store(slot);
}

// Each piece of the published text, in order; async-signal-safe.
template <class Out>
void each_piece(const Transcript& t, Out out) {
  int slot = t.published.load();
  if (slot < 0) return;
  const Snapshot& s = *t.slots[static_cast<size_t>(slot)];
  for (const Chunk* c = s.last != nullptr ? t.head.load() : nullptr; c != nullptr; c = c->next.load()) {
    out(c->text);
    if (c == s.last) break;
  }
  out(s.showing);
}

}  // namespace

void console_transcript_look() {
  Transcript& t = transcript;
  const VideoMode* m = text_mode();
  if (m != nullptr && t.generation != vga().generation) {
    t.generation = vga().generation;
    for (size_t row = 0; row < t.rows.size(); ++row)
      if (t.rows[row] && page_row(*m, row) != t.rows[row]->cells) keep_up_to(t, t.rows[row]->order);
  }
  publish(t);
}

void console_transcript_wrote(uint8_t row) {
  Transcript& t = transcript;
  const VideoMode* m = text_mode();
  if (m == nullptr) return;
  if (t.rows.size() <= row) t.rows.resize(size_t{row} + 1);
  std::optional<Written>& r = t.rows[row];
  if (!r) r = Written{{}, t.next_order++};
  r->cells = page_row(*m, row);
  t.generation = vga().generation;
  t.changed = true;
}

void console_transcript_scrolled() {
  Transcript& t = transcript;
  t.generation = vga().generation;
  if (t.rows.empty()) return;
  if (t.rows.front()) keep_up_to(t, t.rows.front()->order);
  t.rows.erase(t.rows.begin());
  t.changed = true;
}

void console_transcript_add(const char* text, size_t length) {
  Transcript& t = transcript;
  keep_up_to(t, std::numeric_limits<uint64_t>::max());
  append_chunk(t, std::string(text, length));
  publish(t);
}

void console_transcript_screen_cleared() {
  Transcript& t = transcript;
  console_transcript_look();
  keep_up_to(t, std::numeric_limits<uint64_t>::max());
  t.rows.clear();
  publish(t);
}

void console_transcript_write() {
  if (transcript.written.exchange(true)) return;
  each_piece(transcript, [](const std::string& piece) { stdout_write_all(piece.data(), piece.size()); });
}

std::string console_transcript_text() {
  std::string text;
  each_piece(transcript, [&text](const std::string& piece) { text += piece; });
  return text;
}

void console_transcript_reset() {
  Transcript& t = transcript;
  for (Chunk* c = t.head.load(); c != nullptr;) delete std::exchange(c, c->next.load());
  t.head.store(nullptr);
  t.tail = nullptr;
  t.rows.clear();
  t.next_order = 0;
  t.generation = 0;
  t.changed = false;
  t.published.store(-1);
  t.written.store(false);
  t.slots = {};
}

}  // namespace platform
