/*
 * Keeps a copy of the drawn menu so that it can be put back after an item has written over it or
 * changed the video mode. menu_draw prints the menu once and stores mode, page and cells in
 * menu_screen; the other functions depend on that state, so it must run first. Restoring and
 * clearing both return to the saved mode before they write cells. The bottom row serves as the
 * input line and is blanked on its own.
 */
#include "programs/menu/menu_screen.h"

#include <array>
#include <cstdint>

#include "display/console/text_console.h"
#include "platform/screen/console.h"

namespace {

// Columns and rows count from 0 and the rectangle corners are inclusive, so 79 and 24 are the last
// ones of an 80 by 25 screen.
constexpr int16_t kLastColumn = 79;
constexpr int16_t kInputRow = 24;
constexpr size_t kScreenCells = 80 * 25;

// The 24 lines fill rows 0 to 23 when printing starts at the top, and the last newline leaves the
// cursor on row 24, the input line. One more line would scroll the first one away.
constexpr std::array<const char*, 24> kMenuLines = {
    " 1- Load TGA file to BitMap.             2- Save BitMap as TGA file.\n",
    " 3- Load PCX file to BitMap.             4- Save BitMap as PCX file.\n",
    " 5- Load GIF file to BitMap.             6- Save BitMap as GIF file.\n",
    " 7- Load TIF file to BitMap.             8- Save BitMap as TIF file.\n",
    " 9- Load BMP file to BitMap.            10- Save BitMap as BMP file.\n",
    "11- Load KORV/JFIF/JTIF file to BitMap. 12- Save BitMap as KORV/JFIF/JTIF file.\n",
    "13- Flip BitMap.      14- Reverse BitMap.  15- Resize BitMap.  16 Rotate Bitmap\n",
    "17- Optimize BitMap.  18- Clear BitMap.    19- Change BitMap position.\n",
    "20- View BitMap on TARGA.               21- View BitMap on VGA.\n",
    "22- View TGA file on TARGA.             23- View TGA file on VGA.\n",
    "24- View PCX file on TARGA.             25- View PCX file on VGA.\n",
    "26- View GIF file on TARGA.             27- View GIF file on VGA.\n",
    "28- View TIF file on TARGA.             29- View TIF file on VGA.\n",
    "30- View BMP file on TARGA.             31- View BMP file on VGA.\n",
    "32- View KORV/JFIF/JTIF file on TARGA.  33- View KORV/JFIF/JTIF file on VGA.\n",
    "34- Compress TGA file.                  35- Decompress to TGA file.\n",
    "36- Compress PCX file.                  37- Decompress to PCX file.\n",
    "38- Compress GIF file.                  39- Decompress to GIF file.\n",
    "40- Compress TIF file.                  41- Decompress to TIF file.\n",
    "42- Compress BMP file.                  43- Decompress to BMP file.\n",
    "44- Compress TARGA screen.              45- Get information on a file.\n",
    "46- Convert a file.                     47- Get VGA/SuperVGA information.\n",
    "48- Set VGA/SuperVGA Resolution.        49- Set VGA/SuperVGA memory size.\n",
    "50- Change BitMap brightness.           51- Capture VGA to BitMap.\n",
};

// Cells are character and attribute; the blanks hold character 0.
constexpr uint16_t kBlankScreenCell = 0x0700;
// Attribute 0x0F is bright white on black, against the light grey 0x07 of the blank screen.
constexpr uint16_t kBlankLineCell = 0x0F00;

struct MenuScreenState {
  uint16_t menu_saved_mode = 0;
  uint16_t menu_saved_page = 0;
  std::array<uint16_t, kScreenCells> menu_saved_screen{};
  std::array<uint16_t, kScreenCells> menu_blank_screen{};
  std::array<uint16_t, 80> menu_blank_line{};
  uint16_t menu_cursor_col = 0;
  uint16_t menu_cursor_row = 0;
};

MenuScreenState menu_screen;

void put_blank_line() {
  console_restore_rect(0, kInputRow, kLastColumn, kInputRow, menu_screen.menu_blank_line.data(), kLastColumn,
                       kInputRow);
}

// Mode and page must both match; the same mode on another page counts as changed.
bool in_saved_mode() {
  uint16_t mode = 0, page = 0;
  console_get_video_mode(&mode, &page);
  return mode == menu_screen.menu_saved_mode && page == menu_screen.menu_saved_page;
}

// The viewing items leave graphics modes; the menu lives in the mode it was drawn in.
void set_saved_mode_if_changed() {
  if (!in_saved_mode()) console_set_video_mode(menu_screen.menu_saved_mode, menu_screen.menu_saved_page);
}

}  // namespace

void menu_draw() {
  menu_screen.menu_blank_screen.fill(kBlankScreenCell);
  menu_screen.menu_blank_line.fill(kBlankLineCell);
  for (const char* line : kMenuLines) platform::dos_print("%s", line);
  put_blank_line();
  // Back to column 0, so that the prompt starts at the left edge of the blanked row.
  platform::dos_console_out('\r');
  platform::dos_print("Enter your selection, or 100 to exit: ");
  console_get_video_mode(&menu_screen.menu_saved_mode, &menu_screen.menu_saved_page);
  // Saved after the prompt is printed, so a restore brings back the prompt together with the menu.
  console_save_rect(0, 0, kLastColumn, kInputRow, menu_screen.menu_saved_screen.data(), &menu_screen.menu_cursor_col,
                    &menu_screen.menu_cursor_row);
}

void menu_restore_screen() {
  // The mode has to be right before the cells are written, since they hold text characters and
  // attributes that mean nothing in a graphics mode.
  set_saved_mode_if_changed();
  console_restore_rect(0, 0, kLastColumn, kInputRow, menu_screen.menu_saved_screen.data(), 37, kInputRow);
  // The prompt's 38 characters fill columns 0 to 37, so typing starts at column 39, one free cell
  // after it.
  console_set_cursor(39, kInputRow);
}

void menu_clear_screen() {
  set_saved_mode_if_changed();
  console_restore_rect(0, 0, kLastColumn, kInputRow, menu_screen.menu_blank_screen.data(), kLastColumn, kInputRow);
  console_set_cursor(0, 0);
}

// The closing carriage return leaves the cursor at column 0, where the next question or message
// begins.
void menu_blank_input_line() {
  platform::dos_console_out('\r');
  put_blank_line();
  platform::dos_console_out('\r');
}

void menu_leave_picture() {
  // In the saved mode there is no picture to leave, and returning here keeps the text on the
  // screen. Otherwise the menu comes back with an empty input line in place of the prompt.
  if (in_saved_mode()) return;
  menu_restore_screen();
  menu_blank_input_line();
}
