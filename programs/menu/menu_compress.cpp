/*
 * Turns typed answers into one call of a compression routine, either for the bitmap held in the
 * session or for a file the user names. The file items differ only in the FileCompression record
 * they pass; compress_file runs one dialogue for them all, from names through format, Qfactor and
 * palette to the call. Numbers stay 32 bits wide during the dialogue, and the format is narrowed
 * by menu_saturate16 only when it is handed over.
 */
#include "programs/menu/menu_compress.h"

#include <array>

#include "codec/drivers/compress_doors.h"
#include "core/errors.h"
#include "platform/screen/console.h"
#include "programs/menu/menu_input.h"

// The answer is returned as typed, with no range check here, so callers must not use it as an
// index.
int32_t menu_ask_compress_format() {
  platform::dos_print("Compress format 0 - KORV, 1 - JFIF, 2 - JTIF, 3 - KORV1JFIF, 4 - KORV1JTIF,\n");
  return menu_ask_number("5 - KORV2JFIF, 6 - KORV2JTF: ");
}

int16_t menu_ask_qfactor(MenuSession& session) {
  platform::dos_print("Qfactor 1 to 255 or KORV defined PQ1, PQ2, QFS, QMS, QS, SQS, SQT, MCQ, MC ");
  session.qfactor_text = menu_read_string();
  // menu_parse_qfactor compares the presets exactly, so "pq1" has to become "PQ1" to give -1. Left
  // in lower case it would be read as a number without digits and end as ERR_QFACTOR.
  for (char& c : session.qfactor_text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return menu_parse_qfactor(session.qfactor_text);
}

namespace {

constexpr const char* kPalettePrompt = "Save VGA palette? 0 - No, 1 - YES: ";

// Only a KORV file may store the palette.
int16_t ask_palette(int32_t format, const char* prompt) {
  if (format != 0) return 0;
  // Asks again until the answer is 0 or 1, so the value handed on needs no further check.
  for (;;) {
    const int32_t answer = menu_ask_number(prompt);
    if (answer == 0 || answer == 1) return static_cast<int16_t>(answer);
  }
}

void compress_image(MenuSession& s) {
  if (!menu_require_image(s, kMenuNoImage)) return;
  menu_ask_output_name(s);
  const int32_t format = menu_ask_compress_format();
  const int16_t qfactor = menu_ask_qfactor(s);
  // Judged before the palette question, unlike in compress_file, so a bad Qfactor ends the
  // dialogue one question earlier.
  if (qfactor == ERR_QFACTOR) {
    menu_fail("Bad qfactor. Press any key to continue.");
    return;
  }
  const int16_t palette = ask_palette(format, kPalettePrompt);
  menu_report(compress_bitmap(s.image_bitmap, s.output_name.c_str(), menu_saturate16(format), qfactor, palette),
              "BitMap compressed. Press any key to continue.",
              "Error: %d compressing the BitMap. Press any key to continue.");
}

using CompressDoor = ErrorCode (*)(const char*, const char*, int16_t, int16_t, int16_t);

// The success text takes two %s, the input name and then the output name; bad_qfactor is printed
// as it stands and takes no arguments.
struct FileCompression {
  CompressDoor door;
  const char* success;
  const char* bad_qfactor;
  bool bad_qfactor_bell;
  const char* palette_prompt;
};

constexpr const char* kCompressed = "File: %s compressed to %s. Press any key to continue.";
constexpr const char* kBadQfactor = "Error: Bad qfactor. Press any key to continue.";

// Every question comes first; the Qfactor is judged after the palette.
void compress_file(MenuSession& s, const FileCompression& c) {
  menu_ask_input_name(s);
  menu_ask_output_name(s);
  const int32_t format = menu_ask_compress_format();
  const int16_t qfactor = menu_ask_qfactor(s);
  const int16_t palette = ask_palette(format, c.palette_prompt);
  if (qfactor == ERR_QFACTOR) {
    platform::dos_print("%s", c.bad_qfactor);
    if (c.bad_qfactor_bell) menu_ring_bell();
    return;
  }
  // With the same file on both sides the routine is not called at all, which keeps the source from
  // being overwritten while it is read. ERR_CREATE_OUTPUT takes the place of its result, so the
  // usual error message reports the case.
  const int result = menu_output_is_input(s) ? int{ERR_CREATE_OUTPUT}
                                             : c.door(s.input_name.c_str(), s.output_name.c_str(),
                                                      menu_saturate16(format), qfactor, palette);
  if (result == ERR_OK) platform::dos_print(c.success, s.input_name.c_str(), s.output_name.c_str());
  else menu_fail("Error: %d compressing %s. Press any key to continue.", result, s.input_name.c_str());
}

void compress_tga(MenuSession& s) {
  compress_file(s, {compress_tga_file, kCompressed, kBadQfactor, true, kPalettePrompt});
}
void compress_pcx(MenuSession& s) {
  compress_file(s, {compress_pcx_file, kCompressed, "Error: Bad qfactor.", false, kPalettePrompt});
}
void compress_gif(MenuSession& s) {
  compress_file(s, {compress_gif_file, kCompressed, kBadQfactor, true, kPalettePrompt});
}
void compress_tif(MenuSession& s) {
  compress_file(s, {compress_tif_file, "File %s compressed to %s. Press any key to continue.", kBadQfactor, false,
                    kPalettePrompt});
}
void compress_bmp(MenuSession& s) {
  compress_file(s, {compress_bmp_file, kCompressed, kBadQfactor, false, "Save VGA palette? te? 0 - No, 1 - YES: "});
}

constexpr std::array<MenuItem, 6> kItems = {{
    {12, compress_image},
    {34, compress_tga},
    {36, compress_pcx},
    {38, compress_gif},
    {40, compress_tif},
    {42, compress_bmp},
}};

}  // namespace

std::span<const MenuItem> menu_compress_items() { return kItems; }
