/*
 * Holds the dialogue that the menu's items share, built around one MenuSession passed in by
 * reference. The ask functions print a prompt and then read the answer: names go into the session,
 * numbers back to the caller, with positions and sizes held to 16 bits. menu_report and
 * menu_require_image tell failures through menu_fail, which adds the bell.
 */
#include "programs/menu/menu_session.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/errors.h"
#include "core/storage.h"
#include "platform/screen/console.h"
#include "platform/dos/dos_directory.h"
#include "programs/menu/menu_input.h"

void menu_release_image(MenuSession& session) {
  // Clearing the flag below makes a second call do nothing, so the storage is not freed twice.
  if (session.image_loaded != 1) return;
  bitmap_free(session.image_bitmap);
  session.image_loaded = 0;
}

void menu_ring_bell() { platform::dos_console_out('\a'); }

void menu_fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // The measuring pass uses up its argument list, so it gets a copy and args stays fresh for the
  // second pass.
  va_copy(copy, args);
  // The length excludes the closing zero, hence the + 1: "Error: %d" with -17 measures 10 and
  // takes 11 bytes. A negative result from vsnprintf counts as 0.
  std::string text(static_cast<size_t>(std::max(0, std::vsnprintf(nullptr, 0, format, copy))) + 1, '\0');
  va_end(copy);
  std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  platform::dos_print("%s", text.c_str());
  menu_ring_bell();
}

void menu_report(int result, const char* done, const char* failure) {
  if (result == ERR_OK) platform::dos_print("%s", done);
  else menu_fail(failure, result);
}

void menu_ask_input_name(MenuSession& session) {
  platform::dos_print("Input file name: ");
  session.input_name = menu_read_string();
}

void menu_ask_output_name(MenuSession& session) {
  platform::dos_print("Output file name: ");
  session.output_name = menu_read_string();
}

int32_t menu_ask_number(const char* prompt) {
  platform::dos_print("%s", prompt);
  return menu_read_number();
}

MenuPosition menu_ask_position() {
  MenuPosition p{};
  p.x = menu_saturate16(menu_ask_number("Starting X display position, or 0 for normal position: "));
  p.y = menu_saturate16(menu_ask_number("Starting Y display position, or 0 for normal position: "));
  return p;
}

MenuPlacement menu_ask_placement(const char* height_prompt) {
  MenuPlacement p{};
  const MenuPosition at = menu_ask_position();
  p.x = at.x;
  p.y = at.y;
  p.width = menu_saturate16(menu_ask_number("Display width, or 0 for current Width in the file: "));
  p.height = menu_saturate16(menu_ask_number(height_prompt));
  return p;
}

bool menu_require_image(const MenuSession& session, const char* guard_text) {
  if (session.image_loaded != 0) return true;
  menu_fail("%s", guard_text);
  return false;
}

void menu_refuse_option(int32_t answer) {
  platform::dos_print("%d not a valid option", answer);
  menu_wait_key();
}

int16_t menu_saturate16(int32_t value) {
  // 40000 becomes 32767; a plain cast would wrap it to -25536.
  return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

bool menu_output_is_input(const MenuSession& session) {
  return platform::dos_same_file(session.input_name, session.output_name);
}
