#include "platform/screen/console.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <optional>

#include "platform/screen/held_console_text.h"
#include "platform/screen/last_text_screen.h"
#include "platform/screen/screen.h"
#include "platform/video/video_bios.h"

namespace platform {
namespace {
std::optional<std::string>& capture() {
  static std::optional<std::string> text;
  return text;
}

// The screen is the console once a program has set a video mode, and as
// soon as a presenter shows the screen (a program that only started the
// TARGA board): standard output may be hidden behind the presenter.
bool screen_is_console() {
  return video_bios_console_on_screen() || (screen_shows_console() && video_bios_take_console());
}

void write_stdout(const char* text, size_t length) {
  std::fwrite(text, 1, length, stdout);
  std::fflush(stdout);
}

// On the screen, text goes through the BIOS teletype, a line feed of
// formatted output as CR LF. A presenter with no adapter to show it on keeps
// the text to follow at the end; only the bells ring at once.
void emit(const char* text, size_t length, bool formatted) {
  if (capture()) {
    capture()->append(text, length);
  } else if (screen_is_console()) {
    for (size_t i = 0; i < length; ++i) {
      if (formatted && text[i] == '\n') video_bios_teletype('\r', 0x07);
      video_bios_teletype(static_cast<uint8_t>(text[i]), 0x07);
    }
    last_text_screen_note();  // so that a signal right after it still finds it
  } else if (screen_shows_console()) {
    std::string words;
    for (size_t i = 0; i < length; ++i)
      if (text[i] == '\a') write_stdout(&text[i], 1);
      else words += text[i];
    held_console_text_add(words.data(), words.size());
  } else {
    write_stdout(text, length);
  }
}
}  // namespace

void dos_console_out(char c) { emit(&c, 1, false); }

void dos_print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length > 0) {
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    emit(text.data(), static_cast<size_t>(length), true);
  }
  va_end(args);
}

void stdout_write_all(const char* data, size_t length) {
  while (length > 0) {
    ssize_t written = write(STDOUT_FILENO, data, length);
    if (written <= 0) return;
    data += written;
    length -= static_cast<size_t>(written);
  }
}

void console_capture_begin() { capture() = std::string(); }

std::string console_capture_end() {
  std::string text = capture().value_or("");
  capture().reset();
  return text;
}

}  // namespace platform
