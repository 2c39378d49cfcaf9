/*
 * Saves the video mode, parses the options and has batch_run call view_file for the matching
 * files. view_file reads the format and takes the VGA or TARGA table by
 * viewer_options.view_target; view_with then calls that table's entry for the format. The screen
 * mode is state shared by all these steps, so it must be read before the first image is shown, or
 * restore() would bring back a graphics mode.
 */
#include "programs/utilities/view_main.h"

#include <array>
#include <string>
#include <vector>

#include "codec/drivers/screen_doors.h"
#include "core/errors.h"
#include "core/fileinfo.h"
#include "display/console/console_wait.h"
#include "display/console/text_console.h"
#include "display/view/view_file.h"
#include "platform/screen/console.h"
#include "programs/utilities/batch.h"
#include "programs/utilities/view_options.h"

namespace {

constexpr std::array<const char*, 12> kUsage = {
    "USEAGE: IMGVIEW <source file> [/option1] [/option2] [/option3] [/option4]\n\n",
    "<source file> is any KORV, JFIF, or JTIF compressed file formats\n",
    "              or TGA, TIFF, PCX, GIF, BMP image file formats\n",
    "[option1] /TA for TARGA16, TARGA24, or TARGA32\n",
    " or       /V320  display to FAST SUPER VGA 320X200\n",
    "          /V640  display to FAST SUPER VGA 640X480\n",
    "          /V800  display to FAST SUPER VGA 800X600\n",
    "          /V1024 display to FAST SUPER VGA 1024X768\n",
    "[option2] /T# number of seconds to keep image displayed on the screen\n",
    "[option3] /X# the X (horizontal) position of the image displayed on the screen\n",
    "[option4] /Y# the Y (vertical) position of the image displayed on the screen\n\n",
    "EXAMPLE IMGVIEW *.* /T4 /X20 /Y20\n",
};
constexpr const char* kUsageEnd =
    "Will display all image files to the VGA/SuperVGA screen at the best resolution\nfor the selected image file\n";

// A failure message stays this long whatever /T asked for.
constexpr int16_t kFailureSeconds = 2;

void print_title() { platform::dos_print("\nDOS - File to screen software deompression utility Version 4.0\n"); }

// After a bad option the last line ends with two more line feeds.
void print_usage(bool bad_option) {
  print_title();
  for (const char* line : kUsage) platform::dos_print("%s", line);
  platform::dos_print("%s%s", kUsageEnd, bad_option ? "\n\n" : "");
}

// The video mode and page the program started in, set again before its
// messages and after every file.
struct SavedMode {
  uint16_t mode = 3, page = 0;
  void restore() const { console_set_video_mode(mode, page); }
};

using ViewFn = ErrorCode (*)(const char*, int16_t, int16_t, int16_t, int16_t);
using DoorFn = ErrorCode (*)(const char*, int16_t, int16_t);

// The viewers of one screen, by the format they show.
struct Viewers {
  // Both tables below fill these by position and all five have one type, so two swapped entries
  // would still compile and send files to the wrong viewer.
  ViewFn tga, tif, bmp, pcx, gif;
  DoorFn compressed;  // KORV, JFIF and JTIF files
};
constexpr Viewers kOnVga = {view_tga_on_vga, view_tif_on_vga, view_bmp_on_vga,
                            view_pcx_on_vga, view_gif_on_vga, decompress_to_vga};
constexpr Viewers kOnTarga = {view_tga_on_targa, view_tif_on_targa, view_bmp_on_targa,
                              view_pcx_on_targa, view_gif_on_targa, decompress_to_targa};

// Each case either sets view or returns, so the pointer is not null at the final call. A new
// format needs one or the other.
ErrorCode view_with(const Viewers& v, uint8_t format, const std::string& path) {
  const ViewerOptions& o = viewer_options;
  ViewFn view = nullptr;
  switch (format) {
    case FMT_TGA: view = v.tga; break;
    case FMT_TIF: view = v.tif; break;
    case FMT_BMP:
    case FMT_BMP_OS2: view = v.bmp; break;
    case FMT_PCX: view = v.pcx; break;
    case FMT_GIF: view = v.gif; break;
    case FMT_KORV:
    case FMT_JFIF:
    // Returns here because a DoorFn takes a position and no size: view_width and view_height don't
    // reach compressed files.
    case FMT_JTIF: return v.compressed(path.c_str(), o.pos_x, o.pos_y);
    default: return ERR_UNSUPPORTED;
  }
  // Size comes before position, and all four are int16_t, so the compiler won't catch a mix-up.
  // With /X20 /Y20 and the defaults the call gets 0, 0, 20, 20.
  return view(path.c_str(), o.view_width, o.view_height, o.pos_x, o.pos_y);
}

void view_file(const SavedMode& saved, const std::string& path, const std::string& found_name) {
  FileInfo info{};
  // An unreadable file gets its messages and a bell but no wait, and the batch goes on to the next
  // file.
  if (ErrorCode r = fileinfo_get(path, &info); r != ERR_OK) {
    saved.restore();
    print_title();
    platform::dos_print("ERROR %d VIEWING IMAGE FILE %s\n", r, found_name.c_str());
    platform::dos_print("IMGVIEW: error opening file %s\n", found_name.c_str());
    platform::dos_console_out('\a');
    return;
  }
  ErrorCode result = ERR_OK;
  if (viewer_options.view_target == VIEW_TARGET_VGA) {
    // The title is printed on the same screen the previous image used, so the text mode is set
    // before it. The TARGA branch leaves the mode alone, as its image goes to the board.
    saved.restore();
    print_title();
    platform::dos_print("Viewing image file %s to VGA screen", path.c_str());
    result = view_with(kOnVga, info.Format, path);
  } else {
    print_title();
    platform::dos_print("Viewing image file %s to TARGA screen", found_name.c_str());
    result = view_with(kOnTarga, info.Format, path);
  }
  if (result == ERR_OK) {
    // Must come before the restore at the end, which would take the image off the VGA screen.
    console_wait_seconds(viewer_options.show_seconds);
  } else {
    // The view may have left a graphics mode: the message goes to the text screen.
    saved.restore();
    print_title();
    platform::dos_print("ERROR %d VIEWING IMAGE FILE %s\n", result, found_name.c_str());
    console_wait_seconds(kFailureSeconds);
  }
  // A failed file is restored a second time here, once its message has had its seconds.
  saved.restore();
}

}  // namespace

int viewer_main(int argc, const char* const* argv) {
  const std::vector<std::string> arguments(argv, argv + argc);
  SavedMode saved;
  console_get_video_mode(&saved.mode, &saved.page);
  if (arguments.size() <= 1) {
    print_usage(false);
    return 0;
  }
  // Options start at index 2, after program name and source. They take effect as they are read, so
  // those before a bad one have already been applied when the run stops.
  for (size_t i = 2; i < arguments.size(); ++i) {
    const std::string option = batch_upper_case(arguments[i]);
    // An argument that is not an option is skipped without a message. The option test has to come
    // first, since substr(1) throws on an empty string.
    if (!batch_is_option(option) || viewer_parse_option(option.substr(1)) != OPTION_REJECTED) continue;
    console_wait_seconds(1);
    print_usage(true);
    platform::dos_print("BAD COMMAND %s\n", option.c_str());
    // One bad option ends the run before any file is shown, still with status 0.
    return 0;
  }
  // saved is held by reference and outlives the batch, so all files go back to the same starting
  // mode.
  return batch_run(arguments[1], "IMGVIEW",
                   [&](const std::string& path, const std::string& found_name) { view_file(saved, path, found_name); });
}
