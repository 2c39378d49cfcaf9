/*
 * Asks for an input and an output name, settles which kind of file to write, and makes one call to
 * that format's decompression routine. The kind is fixed for PCX and GIF, typed directly for TGA
 * and TIF, and looked up from a list position for BMP. decompress_file then makes the call and
 * prints the outcome, using the routine and the two texts in a FileDecompression record.
 */
#include "programs/menu/menu_decompress.h"

#include <array>
#include <optional>

#include "codec/drivers/decompress_doors.h"
#include "core/errors.h"
#include "platform/screen/console.h"
#include "programs/menu/menu_input.h"

namespace {

using DecompressDoor = ErrorCode (*)(const char*, const char*, int16_t);

// The texts take different arguments: success gets the input and output names as two %s, failure
// gets the error code as one %d.
struct FileDecompression {
  DecompressDoor door;
  const char* success;
  const char* failure;
};

void decompress_file(const MenuSession& s, const FileDecompression& d, int16_t kind) {
  // If both names mean one file, the routine is skipped and ERR_CREATE_OUTPUT is reported as if it
  // had failed.
  const int result =
      menu_output_is_input(s) ? int{ERR_CREATE_OUTPUT} : d.door(s.input_name.c_str(), s.output_name.c_str(), kind);
  if (result == ERR_OK) platform::dos_print(d.success, s.input_name.c_str(), s.output_name.c_str());
  else menu_fail(d.failure, result);
}

void ask_names(MenuSession& s) {
  menu_ask_input_name(s);
  menu_ask_output_name(s);
}

void decompress_tga(MenuSession& s) {
  ask_names(s);
  // The typed number is itself the kind, so the numbers in this question must agree with what
  // decompress_to_tga expects.
  const int32_t kind = menu_ask_number("Output format 0 - TGA8, 1 - TGA16, 2 - TGA24, 3 - TGA32: ");
  decompress_file(s,
                  {decompress_to_tga, "File: %s Decompressed to %s (TGA). Press any key to continue. ",
                   "Error: %d Decompressing to TGA. Press any key to continue. "},
                  menu_saturate16(kind));
}

void decompress_pcx(MenuSession& s) {
  ask_names(s);
  decompress_file(s,
                  {decompress_to_pcx, "%s Decompressed to %s (PCX). Press any key to continue. ",
                   "Error: %d Decompressing to PCX. Press any key to continue. "},
                  OUTPUT_PCX);
}

void decompress_gif(MenuSession& s) {
  ask_names(s);
  decompress_file(s,
                  {decompress_to_gif, "File: %s decompressed to %s (GIF). Press any key to continue. ",
                   "Error: %d Decompressing to GIF. Press any key to continue. "},
                  OUTPUT_GIF);
}

void decompress_tif(MenuSession& s) {
  ask_names(s);
  const int32_t kind = menu_ask_number("Output format 7 - TIF8, 8 - TIF24: ");
  decompress_file(s,
                  {decompress_to_tif, "File: %s Decompressed to %s (TIF). Press any key to continue. ",
                   "Error: %d Decompressiing to TIF. Press any key to continue. "},
                  menu_saturate16(kind));
}

// Answers 1 to 6 in the order the question lists them.
std::optional<int16_t> bmp_kind(int32_t answer) {
  // The order must follow the question in decompress_bmp: answer 4 reads index 3, which is
  // OUTPUT_PM4.
  static constexpr std::array<int16_t, 6> kKinds = {OUTPUT_BMP4, OUTPUT_BMP8, OUTPUT_BMP24,
                                                    OUTPUT_PM4,  OUTPUT_PM8,  OUTPUT_PM24};
  // This test has to come before the lookup, since an answer of 0 would otherwise turn into index
  // -1 and, as a size_t, a huge one.
  if (answer < 1 || answer > 6) return std::nullopt;
  return kKinds[static_cast<size_t>(answer - 1)];
}

void decompress_bmp(MenuSession& s) {
  ask_names(s);
  const int32_t answer = menu_ask_number("Output format 1 -BMP4, 2 -BMP8, 3 -BMP24, 4 -PM4, 5 -PM8, 6 -PM24: ");
  const std::optional<int16_t> kind = bmp_kind(answer);
  // An answer such as 0 or 7 stops here, after the names are stored in the session but before the
  // decompression routine is called.
  if (!kind) {
    menu_refuse_option(answer);
    return;
  }
  decompress_file(s,
                  {decompress_to_bmp, "File: %s decompressed to %s (BMP). Press any key to continue. ",
                   "Error: %d Decompressing to BMP. Press any key to continue. "},
                  *kind);
}

constexpr std::array<MenuItem, 5> kItems = {{
    {35, decompress_tga},
    {37, decompress_pcx},
    {39, decompress_gif},
    {41, decompress_tif},
    {43, decompress_bmp},
}};

}  // namespace

std::span<const MenuItem> menu_decompress_items() { return kItems; }
