/*
 * Supplies the menu items that view on the VGA screen, as a table pairing each number with a
 * function. The file viewers share view_file, which asks for the name, checks the file's format
 * where a FileCheck is given, asks for the placement and calls the viewer. A picture may have
 * replaced the menu's text mode, so failures after a viewing call first bring a readable screen
 * back. capture_screen also changes the session's image: it releases the current one and leaves
 * the loaded PCX in its place.
 */
#include "programs/menu/menu_vga.h"

#include <array>

#include "codec/drivers/screen_doors.h"
#include "core/errors.h"
#include "core/storage.h"
#include "display/view/vga_capture.h"
#include "display/view/vga_view.h"
#include "display/view/view_file.h"
#include "formats/pcx/pcx.h"
#include "formats/pcx/pcx_writer.h"
#include "formats/reader_contract.h"
#include "platform/screen/console.h"
#include "programs/menu/menu_input.h"
#include "programs/menu/menu_screen.h"

namespace {

// A failure after a picture is told on the menu's screen.
void fail_after_picture(const char* format, int result) {
  // The order matters: the message has to be printed after the menu's screen is back, or it would
  // go to the mode the picture left on.
  menu_leave_picture();
  menu_fail(format, result);
}

void view_image(MenuSession& s) {
  if (!menu_require_image(s, kMenuNoImage)) return;
  const int32_t width = menu_ask_number("New viewing screen width 0 for no resize: ");
  const int32_t height = menu_ask_number("New viewing screen height 0 for no resize: ");
  // The answers are held at the 16-bit limits, so 100000 becomes 32767. An answer of 0 passes
  // unchanged and keeps its meaning of no resize.
  const int result = vga_view_bitmap(s.image_bitmap, menu_saturate16(width), menu_saturate16(height));
  // This result gets a whole page of advice instead of one line, so the screen is cleared rather
  // than the menu restored.
  if (result == ERR_TOO_MANY_COLORS) {
    menu_clear_screen();
    platform::dos_print("This is a %d bit/pixel image containing more that 256 colors.\n", s.image_bitmap.BitsPerPixel);
    platform::dos_print("A VGA/SuperVGA card can only handle up to 256 colors.\n");
    platform::dos_print("To be able to view the image you must first optimize the BitMap.\n");
    platform::dos_print("This will find the best 256 colors to represent this image.\n\n");
    // The last line goes through menu_fail for its bell.
    menu_fail("\nPress any key to continue.");
  } else if (result != ERR_OK) {
    fail_after_picture("Error: %d viewing the BitMap on VGA. Press any key to continue.", result);
  }
}

using FileViewer = ErrorCode (*)(const char*, int16_t, int16_t, int16_t, int16_t);

// The file check of the viewers that first identify their file.
struct FileCheck {
  // An FMT_ value that must equal the Format found in the file. Both texts below take the file
  // name through one %s, unlike a ScreenView's failure text, which takes the result code through
  // %d.
  int format;
  const char* unsupported;
  const char* wrong_format;
};

struct ScreenView {
  FileViewer viewer;
  const char* failure;
  const FileCheck* check = nullptr;  // also tells the -17 text from the failure text
};

bool check_file(MenuSession& s, const FileCheck& c) {
  // Besides choosing the message, this fills the session's file_info, which
  // explain_too_many_colours reads later for the bit depth.
  if (fileinfo_get(s.input_name, &s.file_info) != ERR_OK) {
    menu_fail(c.unsupported, s.input_name.c_str());
    return false;
  }
  if (s.file_info.Format == c.format) return true;
  // The file was identified, but as another format than this item views.
  menu_fail(c.wrong_format, s.input_name.c_str());
  return false;
}

void explain_too_many_colours(const MenuSession& s) {
  menu_clear_screen();
  // The depth comes from file_info, so this may run only after check_file has filled it for the
  // same file; otherwise it would show an earlier file's depth.
  platform::dos_print("\n%s is a %d bit/pixel image containing more that 256 colors.\n", s.input_name.c_str(),
                      s.file_info.BitsPerPixel);
  platform::dos_print("A VGA/SuperVGA card can only handle up to 256 colors.\n");
  platform::dos_print("To be able to view this file you must load the file to \n");
  platform::dos_print("the BitMap. Then run optimize the BitMap.\n");
  platform::dos_print("This will find the best 256 colors to represent the image.");
  platform::dos_print("Afterwards, you can view the BitMap to the screen.\n\n");
  menu_fail("Press any key to continue.");
}

// A picture that shows stays on the screen through the wait: no message.
void view_file(MenuSession& s, const ScreenView& v) {
  menu_ask_input_name(s);
  // Checked before the placement questions, so that a file of the wrong kind is refused without
  // asking for numbers it cannot use.
  if (v.check != nullptr && !check_file(s, *v.check)) return;
  const MenuPlacement p = menu_ask_placement();
  const int result = v.viewer(s.input_name.c_str(), p.width, p.height, p.x, p.y);
  if (result == ERR_OK) return;
  // Without a check, file_info does not describe this file, so PCX and GIF get the plain failure
  // text even for too many colours.
  if (result == ERR_TOO_MANY_COLORS && v.check != nullptr) explain_too_many_colours(s);
  else fail_after_picture(v.failure, result);
}

constexpr const char* kViewingVga = "Error: %d viewing VGA. Press any key to continue.";

constexpr FileCheck kTgaCheck = {FMT_TGA, "Error: %s not a supported file format. Press any key to continue.",
                                 "Error: %s invalid TGA file format. Press any key to continue."};
constexpr FileCheck kTifCheck = {FMT_TIF, "Error: %s not a supported file format. Press any key to continue.",
                                 "Error: %s Invalid TIF file format. Press any key to continue."};
constexpr FileCheck kBmpCheck = {FMT_BMP, "Error: %s Not a supported file format. Press any key to continue.",
                                 "Error: %s invalid BMP file format. Press any key to continue."};

void view_tga(MenuSession& s) { view_file(s, {view_tga_on_vga, kViewingVga, &kTgaCheck}); }
void view_pcx(MenuSession& s) {
  view_file(s, {view_pcx_on_vga, "Error: %d viewing to VGA. Press any key to continue."});
}
void view_gif(MenuSession& s) { view_file(s, {view_gif_on_vga, kViewingVga}); }
void view_tif(MenuSession& s) { view_file(s, {view_tif_on_vga, kViewingVga, &kTifCheck}); }
void view_bmp(MenuSession& s) { view_file(s, {view_bmp_on_vga, kViewingVga, &kBmpCheck}); }

// A picture that shows stays on the screen through the wait: no message.
void decompress_file(MenuSession& s) {
  menu_ask_input_name(s);
  const MenuPosition at = menu_ask_position();
  const int result = decompress_to_vga(s.input_name.c_str(), at.x, at.y);
  // The result code fills the %d of the text; success returns silently to keep the picture up.
  if (result != ERR_OK) fail_after_picture("Error: %d Decompressing to VGA. Press any key to continue.", result);
}

// Load, view, capture and save; each step's failure is told and ends the item.
void capture_screen(MenuSession& s) {
  // The load below fills image_bitmap anew, so the old image's storage must be released first. If
  // the load then fails, the session is left without an image.
  menu_release_image(s);
  platform::dos_print("Input PCX file name: ");
  s.input_name = menu_read_string();
  menu_ask_placement();  // asked as by the viewers; the whole screen is captured
  if (int r = pcx_load_vga(s.input_name.c_str(), s.image_bitmap, LOAD_TO_BITMAP, STORE_ANY, 0, 0); r != ERR_OK) {
    menu_fail("Error: %d loading PCX to BitMap. Press any key to continue.", r);
    return;
  }
  // Set as soon as the load succeeds: a failure in a later step still leaves the image usable by
  // other items, and the next release frees it.
  s.image_loaded = 1;
  if (int r = vga_view_bitmap(s.image_bitmap, 0, 0); r != ERR_OK) {
    fail_after_picture("Error: %d viewing the BitMap on VGA. Press any key to continue.", r);
    return;
  }
  // The capture starts from an empty BitMap, with nothing carried over from an earlier use of
  // new_bitmap.
  s.new_bitmap = BitMap{};
  if (int r = vga_capture_bitmap(s.new_bitmap, 0, 0, 0, 0); r != ERR_OK) {
    fail_after_picture("Error: %d capturing the VGA screen. Press any key to continue.", r);
    return;
  }
  // The result is kept and tested after bitmap_free, so the captured copy is released whether or
  // not the save worked.
  const int saved = pcx_save("screen.pcx", s.new_bitmap, 8);
  bitmap_free(s.new_bitmap);
  if (saved != ERR_OK)
    fail_after_picture("Error: %d saving the screen to screen.pcx. Press any key to continue.", saved);
}

// Adding an item means raising the size too; a count larger than the rows leaves entries with
// number 0 and a null run.
constexpr std::array<MenuItem, 8> kItems = {{
    {21, view_image},
    {23, view_tga},
    {25, view_pcx},
    {27, view_gif},
    {29, view_tif},
    {31, view_bmp},
    {33, decompress_file},
    {51, capture_screen},
}};

}  // namespace

std::span<const MenuItem> menu_vga_items() { return kItems; }
