/*
 * Builds answers from single keystrokes and interprets them as a number, a text or a Qfactor.
 * read_answer collects what read_character delivers, then blanks the input line for the next
 * question.
 */
#include "programs/menu/menu_input.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/decimal_text.h"
#include "core/errors.h"
#include "platform/screen/console.h"
#include "platform/screen/keyboard.h"
#include "programs/menu/menu_screen.h"

namespace {

constexpr uint8_t kBackspace = 8;

// One DOS character; the scan code that follows the 0 of an extended key is
// read and dropped, so an arrow key never types a letter.
uint8_t read_character() {
  const uint8_t c = platform::dos_console_read();
  if (c == 0) platform::dos_console_read();
  return c;
}

std::string read_answer(size_t limit) {
  std::string text;
  // Reaching the limit ends the answer without Enter: with a limit of 5, the fifth digit returns
  // at once. Blanks and control characters are neither echoed nor stored.
  while (text.size() < limit) {
    const uint8_t c = read_character();
    if (c == 0xFF || c == '\r' || c == '\n') break;
    if (c == kBackspace) {
      if (text.empty()) continue;
      text.pop_back();
      // Steps back, overwrites the character with a blank, and steps back again.
      for (char out : {'\b', ' ', '\b'}) platform::dos_console_out(out);
    } else if (c > ' ') {
      platform::dos_console_out(static_cast<char>(c));
      text.push_back(static_cast<char>(c));
    }
  }
  menu_blank_input_line();
  return text;
}

}  // namespace

int32_t menu_read_number() { return decimal_text_value(read_answer(kMenuNumberLimit)); }

std::string menu_read_string() { return read_answer(kMenuTextLimit); }

int16_t menu_parse_qfactor(const std::string& text) {
  static constexpr std::array<std::string_view, 9> kPresets = {"PQ1", "PQ2", "QFS", "QMS", "QS",
                                                               "SQS", "SQT", "MCQ", "MC"};
  // The position gives the code: "SQS" at index 5 becomes -6, so reordering the list changes the
  // values.
  for (size_t i = 0; i < kPresets.size(); ++i)
    if (text == kPresets[i]) return static_cast<int16_t>(-static_cast<int>(i) - 1);
  const int32_t value = decimal_text_value(text);
  return value >= 1 && value <= 255 ? static_cast<int16_t>(value) : int16_t{ERR_QFACTOR};
}

void menu_wait_key() { read_character(); }
