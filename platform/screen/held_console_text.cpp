#include "platform/screen/held_console_text.h"

#include <atomic>
#include <utility>

#include "platform/screen/console.h"

namespace platform {
namespace {

// A piece of text is whole before it is linked, so a signal handler can
// follow the links while the main thread adds more.
struct Chunk {
  std::string text;
  std::atomic<Chunk*> next{nullptr};
};

struct Held {
  std::atomic<Chunk*> head{nullptr};
  Chunk* tail = nullptr;  // the main thread's
  std::atomic<bool> written{false};
};

// Set up before the program starts, so that a signal handler never has to.
constinit Held held;

template <class Out>
void each_chunk(Out out) {
  for (const Chunk* c = held.head.load(); c != nullptr; c = c->next.load()) out(c->text);
}

}  // namespace

void held_console_text_add(const char* text, size_t length) {
  if (length == 0) return;
  auto* chunk = new Chunk{std::string(text, length)};
  (held.tail != nullptr ? held.tail->next : held.head).store(chunk);
  held.tail = chunk;
}

void held_console_text_write() {
  if (held.written.exchange(true)) return;
  each_chunk([](const std::string& text) { stdout_write_all(text.data(), text.size()); });
}

std::string held_console_text_kept() {
  std::string text;
  each_chunk([&text](const std::string& piece) { text += piece; });
  return text;
}

void held_console_text_reset() {
  for (Chunk* c = held.head.exchange(nullptr); c != nullptr;) delete std::exchange(c, c->next.load());
  held.tail = nullptr;
  held.written.store(false);
}

}  // namespace platform
