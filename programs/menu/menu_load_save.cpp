/*
 * Loads the session's current image from a file and saves it to one. The plain formats load
 * through load_with, which drops the old image, asks for the name, calls the loader and marks the
 * image as loaded only on success. Saves start with begin_save, then settle the depth and hand the
 * writer's result to report_save. Typed depths are not checked here, so the writer's return value
 * decides which message appears.
 */
#include "programs/menu/menu_load_save.h"

#include <array>

#include "codec/drivers/decompress_doors.h"
#include "core/errors.h"
#include "core/storage.h"
#include "formats/bmp/bmp.h"
#include "formats/bmp/bmp_writer.h"
#include "formats/gif/gif.h"
#include "formats/gif/gif_writer.h"
#include "formats/pcx/pcx.h"
#include "formats/pcx/pcx_writer.h"
#include "formats/reader_contract.h"
#include "formats/tga/tga.h"
#include "formats/tga/tga_writer.h"
#include "formats/tiff/tiff_reader.h"
#include "formats/tiff/tiff_writer.h"
#include "platform/screen/console.h"
#include "programs/menu/menu_input.h"

namespace {

using Loader = ReaderLoadFn;

// The success text takes the file name as %s, the failure text the error code as %d.
struct LoadText {
  const char* success;
  const char* failure;
};

// The previous image goes first, so a failed load leaves none.
void load_with(MenuSession& session, Loader loader, const LoadText& text) {
  menu_release_image(session);
  menu_ask_input_name(session);
  // The loaders share the ReaderLoadFn signature, so a further format of this kind needs just a
  // loader and two texts.
  const int result = loader(session.input_name.c_str(), session.image_bitmap, LOAD_TO_BITMAP, STORE_EXTENDED, 0, 0);
  if (result != ERR_OK) {
    menu_fail(text.failure, result);
    return;
  }
  // Set only after the loader has succeeded; a failure returns earlier and leaves the flag as
  // menu_release_image left it.
  session.image_loaded = 1;
  platform::dos_print(text.success, session.input_name.c_str());
}

// The failure text must hold one %d for the result; the name in the success text comes from the
// session, where begin_save had it stored.
void report_save(const MenuSession& session, int result, const char* failure) {
  if (result == ERR_OK) platform::dos_print("%s saved OK.  Press any key to continue.", session.output_name.c_str());
  else menu_fail(failure, result);
}

// The common start of a save: an image to save, and the output name.
bool begin_save(MenuSession& session) {
  // On false the caller just returns, since the text for the user has already been given to
  // menu_require_image.
  if (!menu_require_image(session, kMenuNoImage)) return false;
  menu_ask_output_name(session);
  return true;
}

void load_tga(MenuSession& s) {
  load_with(s, tga_load_targa,
            {"%s loaded to the BitMap. Press any key to continue.",
             "Error: %d loading TGA to BitMap. Press any key to continue."});
}

void save_tga(MenuSession& s) {
  if (!begin_save(s)) return;
  const int32_t bits = menu_ask_number("BitsPerPixel (8, 16, 24 or 32): ");
  report_save(s, tga_save(s.output_name.c_str(), s.image_bitmap, bits),
              "Error: %d saving BitMap to TGA. Press any key to continue.");
}

void load_pcx(MenuSession& s) {
  load_with(s, pcx_load_vga,
            {"%s loaded to BitMap. Press any key to continue.",
             "Error: %d loading PCX to BitMap. Press any key to continue."});
}

void save_pcx(MenuSession& s) {
  if (!begin_save(s)) return;
  const int32_t bits = menu_ask_number("BitsPerPixel (1, 4, or 8): ");
  report_save(s, pcx_save(s.output_name.c_str(), s.image_bitmap, bits),
              "Error: %d saving BitMap to PCX. Press any key to continue.");
}

void load_gif(MenuSession& s) {
  load_with(s, gif_load_vga,
            {"%s loaded to BitMap. Press any key to continue.",
             "Error: %d loading GIF to the BitMap. Press any key to continue."});
}

void save_gif(MenuSession& s) {
  if (!begin_save(s)) return;
  // GIF has no depth question: the writer gets a fixed 8 bits per pixel.
  report_save(s, gif_save(s.output_name.c_str(), s.image_bitmap, 8),
              "Error: %d saving the BitMap to GIF. Press any key to continue.");
}

void load_tif(MenuSession& s) {
  load_with(s, tif_load_vga,
            {"%s loaded to BitMap. Press any key to continue.",
             "Error: %d loading TIF to the BitMap. Press any key to continue."});
}

void save_tif(MenuSession& s) {
  if (!begin_save(s)) return;
  // The depths in the question are a hint to the user; any other number still reaches tif_save.
  const int32_t bits = menu_ask_number("BitsPerPixel (1, 8, or 24): ");
  report_save(s, tif_save(s.output_name.c_str(), s.image_bitmap, bits),
              "Error: %d saving the BitMap to TIF. Press any key to continue.");
}

void load_bmp(MenuSession& s) {
  load_with(s, bmp_load_vga,
            {"%s loaded to BitMap. Press any key to continue.",
             "Error: %d loading BMP to the BitMap. Press any key to continue."});
}

void save_bmp(MenuSession& s) {
  if (!begin_save(s)) return;
  const int32_t bits = menu_ask_number("BitsPerPixel (4, 8, or 24): ");
  const int32_t answer = menu_ask_number("type 0 for (WINDOWS BMP), or 1 for (PM BMP): ");
  // The type is checked before bmp_save is called, so a wrong answer starts no save.
  if (answer != 0 && answer != 1) {
    menu_refuse_option(answer);
    return;
  }
  // The writer's type argument is one higher than the answer: 0 (Windows) is passed as 1, and 1
  // (PM) as 2.
  report_save(s, bmp_save(s.output_name.c_str(), s.image_bitmap, bits, answer == 0 ? 1 : 2),
              "Error: %d saving the BitMap to BMP. Press any key to continue.");
}

// Repeats the steps of load_with, because decompress_to_bitmap takes the bitmap by pointer along
// with a depth and so does not fit ReaderLoadFn.
void load_compressed(MenuSession& s) {
  menu_release_image(s);
  menu_ask_input_name(s);
  // The record starts out as an empty 0 by 0 bitmap, so the image's size has to come from the
  // decompression.
  bitmap_init(s.image_bitmap, 0, 0, 0);
  // The depth is fixed by this argument and is not asked for.
  const int result = decompress_to_bitmap(s.input_name.c_str(), &s.image_bitmap, DECOMPRESS_DEPTH_24);
  if (result != ERR_OK) {
    menu_fail("Error: %d Decompressing to the BitMap. Press any key to continue.", result);
    return;
  }
  s.image_loaded = 1;
  platform::dos_print("Image decompressed to a BitMap. Press any key to continue.");
}

constexpr std::array<MenuItem, 11> kItems = {{
    {1, load_tga},
    {2, save_tga},
    {3, load_pcx},
    {4, save_pcx},
    {5, load_gif},
    {6, save_gif},
    {7, load_tif},
    {8, save_tif},
    {9, load_bmp},
    {10, save_bmp},
    {11, load_compressed},
}};

}  // namespace

std::span<const MenuItem> menu_load_save_items() { return kItems; }
