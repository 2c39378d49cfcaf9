/*
 * Formats console text and sends it to standard output, or to a string while a capture is on. Both
 * output functions go through emit, which tests whether the optional in capture() holds a string,
 * even an empty one.
 */
#include "platform/console.h"

#include <cstdarg>
#include <cstdio>
#include <optional>

namespace platform {
namespace {
std::optional<std::string>& capture() {
  static std::optional<std::string> text;
  return text;
}

void emit(const char* text, size_t length) {
  if (capture()) {
    capture()->append(text, length);
  } else {
    std::fwrite(text, 1, length, stdout);
    std::fflush(stdout);
  }
}
}  // namespace

void dos_console_out(char c) { emit(&c, 1); }

void dos_print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // The measuring pass uses up its argument list, so the writing pass needs another.
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length > 0) {
    // One byte more for the NUL that vsnprintf writes; it is not emitted.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    emit(text.data(), static_cast<size_t>(length));
  }
  va_end(args);
}

void console_capture_begin() { capture() = std::string(); }

std::string console_capture_end() {
  std::string text = capture().value_or("");
  capture().reset();
  return text;
}

}  // namespace platform
