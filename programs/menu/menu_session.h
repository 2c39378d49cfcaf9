// The menu's working state for a whole run, and the dialogue pieces that
// its items share: prompts, guards and failure messages.
#pragma once
#include <cstdint>
#include <string>

#include "core/bitmap.h"
#include "core/fileinfo.h"

struct MenuSession {
  BitMap image_bitmap;  // the current image, the menu's own from a load until it is released
  BitMap new_bitmap;    // destination of resize and optimize
  int16_t image_loaded = 0;
  int16_t targa_ready = 0;
  std::string input_name;
  std::string output_name;
  std::string qfactor_text;
  FileInfo file_info{};
};

// One numbered item of the menu.
struct MenuItem {
  int32_t number;
  void (*run)(MenuSession& session);
};

// The image's storage released, when there is one.
void menu_release_image(MenuSession& session);

void menu_ring_bell();
// A message followed by the bell.
void menu_fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
// An item's outcome: done for ERR_OK, else failure with the code (its %d) and the bell.
void menu_report(int result, const char* done, const char* failure);

// "Input file name: " into input_name, "Output file name: " into output_name.
void menu_ask_input_name(MenuSession& session);
void menu_ask_output_name(MenuSession& session);
int32_t menu_ask_number(const char* prompt);

// The screen items' position questions.
struct MenuPosition {
  int16_t x, y;
};
MenuPosition menu_ask_position();

// The view items' position and size questions; the height prompt differs in one item.
struct MenuPlacement {
  int16_t x, y, width, height;
};
inline constexpr const char* kMenuHeightPrompt = "Display height, or 0 for current Height in the file: ";
MenuPlacement menu_ask_placement(const char* height_prompt = kMenuHeightPrompt);

// True when an image is loaded; else the guard text and the bell.
bool menu_require_image(const MenuSession& session, const char* guard_text);
inline constexpr const char* kMenuNoImage = "Error: No image in the BitMap allocated. Press any key to continue.";

// "%d not a valid option" and a key: the item stops.
void menu_refuse_option(int32_t answer);

// A number for a 16-bit parameter of the library, held at its limits.
int16_t menu_saturate16(int32_t value);

// The output name names the input file itself: writing it would truncate the
// source before it is read.
bool menu_output_is_input(const MenuSession& session);
