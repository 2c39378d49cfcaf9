/*
 * Applies one operation to the current image, after checking that there is one. Most items pass
 * the bitmap itself to a library call and report its result. Resize and optimize instead build a
 * second bitmap in the session's new_bitmap, and replace_image swaps it in once it is complete, so
 * the current image is not freed when they fail.
 */
#include "programs/menu/menu_operations.h"

#include <array>

#include "core/bitmap_geometry.h"
#include "core/bitmap_ops.h"
#include "core/errors.h"
#include "core/optimize.h"
#include "core/storage.h"
#include "platform/screen/console.h"

namespace {

constexpr const char* kNoImageInBitMap = "Error: No image in BitMap allocated. Press any key to continue.";

// new_bitmap's storage becomes the current image's.
void replace_image(MenuSession& s) {
  // The old storage has to be freed first: once the record is overwritten, nothing here would lead
  // to it any more.
  bitmap_free(s.image_bitmap);
  bitmap_copy_record(s.image_bitmap, s.new_bitmap);
}

void flip(MenuSession& s) {
  if (!menu_require_image(s, "Error: No storage has been allocated for a BitMap. Press any key to continue.")) return;
  menu_report(bitmap_flip(s.image_bitmap), "Image fliped. Press any key to continue.",
              "Error: %d could not flip image. Press any key to continue.");
}

void reverse(MenuSession& s) {
  if (!menu_require_image(s, kMenuNoImage)) return;
  menu_report(bitmap_reverse(s.image_bitmap), "Image reversed. Press any key to continue.",
              "Error: %d Reversing the image. Press any key to continue.");
}

void resize(MenuSession& s) {
  if (!menu_require_image(s, kMenuNoImage)) return;
  const int32_t width = menu_ask_number("New BitMap width: ");
  const int32_t height = menu_ask_number("New BitMap height: ");
  // Starts from an empty record, because storage that new_bitmap described after an earlier resize
  // or optimize now belongs to the current image.
  s.new_bitmap = BitMap{};
  // The depth is taken from the current image, so a resize changes width and height alone. The
  // typed sizes are not checked here; an error from bitmap_allocate ends the item.
  bitmap_init(s.new_bitmap, width, height, s.image_bitmap.BitsPerPixel);
  if (int result = bitmap_allocate(s.new_bitmap, STORE_EXTENDED); result != ERR_OK) {
    menu_fail("Error: %d Alloctating a new bitmap for resizing. Press any key to continue.", result);
    return;
  }
  if (int result = bitmap_resize(s.image_bitmap, s.new_bitmap); result != ERR_OK) {
    // The new storage has no other owner yet, so it must be released before leaving; the current
    // image stays in place.
    bitmap_free(s.new_bitmap);
    menu_fail("Error: %d Resizing the BitMap. Press any key to continue.", result);
    return;
  }
  replace_image(s);
  platform::dos_print("BitMap resized in NewBitMap.");
}

void rotate(MenuSession& s) {
  if (!menu_require_image(s, kMenuNoImage)) return;
  const int32_t degrees = menu_ask_number("Rotate by (degrees):");
  // The answer is handed to bitmap_rotate as typed, without a check for 0 or 1.
  const int32_t enlarge = menu_ask_number("Resize? (0=No, 1=Yes):");
  menu_report(bitmap_rotate(s.image_bitmap, degrees, enlarge), "Bitmap Rotated! Press any key to continue.\n",
              "Error: %d Rotating the BitMap. Press any key to continue.");
}

void optimize(MenuSession& s) {
  if (!menu_require_image(s, kMenuNoImage)) return;
  // Only 16 bits per pixel and up go on: an 8-bit image is refused here, a 24-bit one is passed to
  // optimize_bitmap.
  if (s.image_bitmap.BitsPerPixel < 16) {
    menu_fail("Cannot optimize a %d bits/pixel BitMap. Press any key to continue.", s.image_bitmap.BitsPerPixel);
    return;
  }
  // Unlike resize, nothing is allocated here, so the storage that replace_image takes over has to
  // come from optimize_bitmap.
  s.new_bitmap = BitMap{};
  if (int result = optimize_bitmap(s.image_bitmap, s.new_bitmap, 0, 256); result != ERR_OK) {
    menu_fail("Error: %d Optimizing the BitMap.  Press any key to continue.", result);
    return;
  }
  replace_image(s);
  platform::dos_print("Bitmap optimized.  Press any key to continue.");
}

void clear(MenuSession& s) {
  if (!menu_require_image(s, kNoImageInBitMap)) return;
  menu_report(bitmap_clear(s.image_bitmap), "BitMap cleared and filled with zeros OK. Press any key to continue.",
              "Error: %d Clearing the BitMap. Press any key to continue.");
}

void set_position(MenuSession& s) {
  if (!menu_require_image(s, kNoImageInBitMap)) return;
  const int32_t x = menu_ask_number("New BitMap X position: ");
  const int32_t y = menu_ask_number("New BitMap Y position: ");
  // Five typed digits can reach 99999, more than a 16-bit position holds, so both values go
  // through menu_saturate16.
  bitmap_set_position(s.image_bitmap, menu_saturate16(x), menu_saturate16(y));
  platform::dos_print("Set BitMap position OK.  Press any key to continue.");
}

void change_brightness(MenuSession& s) {
  if (!menu_require_image(s, kMenuNoImage)) return;
  // The number may carry a minus sign, which is how a decrease is entered.
  const int32_t delta = menu_ask_number("Increase/Decrease Intensity by: ");
  menu_report(bitmap_change_brightness(s.image_bitmap, delta), "Change Intensity Successful!",
              "Error: %d Changing the BitMap intensity. Press any key to continue.");
}

constexpr std::array<MenuItem, 8> kItems = {{
    {13, flip},
    {14, reverse},
    {15, resize},
    {16, rotate},
    {17, optimize},
    {18, clear},
    {19, set_position},
    {50, change_brightness},
}};

}  // namespace

std::span<const MenuItem> menu_operations_items() { return kItems; }
