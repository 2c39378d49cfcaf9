/*
 * Reports what a file holds, and converts a file to another format. Both items first let
 * fileinfo_get identify the input and fill the session's file_info, and stop if that fails. The
 * report looks up its heading by the format found. The conversion checks the chosen target and
 * depth against a second table, then gives convert_file the source format from file_info together
 * with the answers.
 */
#include "programs/menu/menu_files.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "core/errors.h"
#include "core/file_format.h"
#include "formats/file_conversion.h"
#include "platform/screen/console.h"
#include "programs/menu/menu_screen.h"

namespace {

// The text must hold exactly one %s, for the file name.
struct FormatLine {
  int format;
  const char* text;
};

constexpr std::array<FormatLine, 9> kFormatLines = {{
    {FMT_PCX, "File: %s is a PCX file format\n"},
    {FMT_GIF, "File: %s is a GIF file format\n"},
    {FMT_TIF, "File: %s is a TIF file format\n"},
    {FMT_TGA, "File: %s is a TGA file format\n"},
    {FMT_KORV, "File: %s is a KORV compressed file format\n"},
    {FMT_BMP, "File: %s is a Windows BMP file format\n"},
    {FMT_BMP_OS2, "File: %s is an OS2 BMP file format\n"},
    {FMT_JFIF, "File: %s is a JPEG File Interchange Format (JFIF)\n"},
    {FMT_JTIF, "File: %s is a JPEG TIF file format (JTIF)\n"},
}};

void file_information(MenuSession& s) {
  menu_ask_input_name(s);
  if (fileinfo_get(s.input_name, &s.file_info) != ERR_OK) {
    menu_fail("Error: %s Unrecognized file format.  Press any key to continue.", s.input_name.c_str());
    return;
  }
  menu_clear_screen();
  for (const FormatLine& line : kFormatLines) {
    // A recognised format that has no entry in the table prints no details, just the closing
    // prompt.
    if (line.format != s.file_info.Format) continue;
    platform::dos_print(line.text, s.input_name.c_str());
    platform::dos_print("Width      = %d\n", s.file_info.Width);
    platform::dos_print("Height     = %d\n", s.file_info.Height);
    platform::dos_print("Bits/Pixel = %d\n", s.file_info.BitsPerPixel);
  }
  platform::dos_print("\n\nPress any key to continue.");
}

// The depths a target format's writer takes, and the text that lists them.
struct TargetDepths {
  int format;
  std::initializer_list<int32_t> depths;
  const char* refusal;
};

const TargetDepths* target_depths(int32_t format) {
  // The table is static because the caller receives a pointer into it; an ordinary local table
  // would be gone on return.
  static const std::array<TargetDepths, 6> kTargets = {{
      {FMT_PCX, {1, 4, 8}, "Error: PCX can only be 1, 4, or 8-Bits/pixel. Press any key to continue."},
      {FMT_GIF, {8}, "Error: GIF can only be 8-Bits/pixel. Press any key to continue."},
      {FMT_TIF, {1, 8, 24}, "Error: TIF can only be 1, 8, or 24-Bits/pixel. Press any key to continue."},
      {FMT_TGA, {8, 16, 24, 32}, "Error: TGA can only be 8, 16, 24, or 32-Bits/pixel. Press any key to continue."},
      {FMT_BMP, {4, 8, 24}, "Error: BMP can only be 4, 8, or 24 Bits/pixel. Press any key to continue."},
      {FMT_BMP_OS2, {4, 8, 24}, "Error: BMP can only be 4, 8, or 24 Bits/pixel. Press any key to continue."},
  }};
  for (const TargetDepths& t : kTargets)
    if (t.format == format) return &t;
  // No entry matched, so the caller must test the pointer before it reads the depths.
  return nullptr;
}

void convert(MenuSession& s) {
  menu_ask_input_name(s);
  // The input is identified before the other questions, so an unknown file ends the dialogue at
  // once. The format stored here is needed again in the convert_file call.
  if (fileinfo_get(s.input_name, &s.file_info) != ERR_OK) {
    menu_fail("Error: %s Unknown file format.  Press any key to continue.", s.input_name.c_str());
    return;
  }
  menu_ask_output_name(s);
  // The number is compared directly with the FMT_ constants, so the numbers in the question have
  // to stay equal to them.
  const int32_t format =
      menu_ask_number("Output file format 1 -PCX, 2 -GIF, 3 -TIF, 4 -TGA, 6 -Windows BMP, 14 -OS2 BMP : ");
  const TargetDepths* target = target_depths(format);
  if (target == nullptr) {
    menu_fail("Error: Unknown file format. Press any key to continue.");
    return;
  }
  // A 0 is passed on unchanged for width or height; nothing here replaces it with the size in
  // file_info.
  const int32_t width = menu_ask_number("New width or 0 for same as original: ");
  const int32_t height = menu_ask_number("New height or 0 for same as original: ");
  const int32_t bits = menu_ask_number("BitsPerPixel: ");
  // The depth must be one that the target lists: 24 is refused for GIF, which lists 8 alone, but
  // accepted for TGA. The check comes before convert_file, so a refused depth starts no
  // conversion.
  if (std::find(target->depths.begin(), target->depths.end(), bits) == target->depths.end()) {
    menu_fail("%s", target->refusal);
    return;
  }
  // Naming the input as the output gives ERR_CREATE_OUTPUT without a call, so the source is not
  // written over.
  const int result = menu_output_is_input(s) ? int{ERR_CREATE_OUTPUT}
                                             : convert_file(s.input_name.c_str(), s.file_info.Format,
                                                            s.output_name.c_str(), format, width, height, bits);
  if (result == ERR_OK)
    platform::dos_print("File: %s converted to %s successfully.", s.input_name.c_str(), s.output_name.c_str());
  else menu_fail("Error: %d File convert. Press any key to continue.", result);
}

constexpr std::array<MenuItem, 2> kItems = {{
    {45, file_information},
    {46, convert},
}};

}  // namespace

std::span<const MenuItem> menu_files_items() { return kItems; }
