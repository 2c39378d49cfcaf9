/*
 * Compresses the image files that match a source pattern, from the command line to one message per
 * file. pack_main checks the arguments and parses the options before batch_run starts, so a wrong
 * command line touches no image. For each found file, pack_file identifies it, builds the target
 * name and calls the front door for its format with the shared pack_options. A file that fails is
 * reported and the batch goes on with the next.
 */
#include "programs/utilities/pack_main.h"

#include <array>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/fileinfo.h"
#include "display/console/console_wait.h"
#include "platform/screen/console.h"
#include "programs/utilities/batch.h"
#include "programs/utilities/pack_front_door.h"
#include "programs/utilities/pack_options.h"

namespace {

// Usage text A is the head and tail A; usage text B, after an invalid
// option, adds the /MC line and spaces its example differently.
constexpr std::array<const char*, 21> kUsageHead = {
    "USEAGE: IMGPACK <source file> <target file> [/option1] [/option2] \n",
    "<source file> is any TARGA, GIF, PCX, 8 or 24 bits TIF, 8 or 24 bits BMP\n",
    "<target file> is any DOS file name\n",
    "[option1] /KP (KORV compression with VGA palette.)\n",
    "          /K default (KORV compression without the VGA palette.)\n",
    "          /K2JFIF (KORV JFIF KORV JPEG Interchange File Format 4:2:2)\n",
    "          /K1JFIF (KORV JFIF KORV JPEG Interchange File Format 4:1:1)\n",
    "          /JFIF (JFIF JPEG Interchange File Format)\n",
    "          /K2JTIF (KORV JTIF JPEG TIF 4:2:2)\n",
    "          /K1JTIF (KORV JTIF JPEG TIF 4:1:1)\n",
    "          /JTIF (JTIF JPEG TIF)\n",
    "[option2] /# any number from 2 to 255\n",
    "          or the following options for KORV compression only\n",
    "          /PQ1  default KORV Perfect Quality compression option1\n",
    "          /PQ2  default KORV Perfect Quality compression option2\n",
    "          /QFS KORV Quality by far more important than Size\n",
    "          /QMS KORV Quality more important than Size\n",
    "          /QS  KORV Quality and Size are equally Important\n",
    "          /SQS KORV Size more important than Quality sharp\n",
    "          /SQT KORV Size more important than Quality less Tiling\n",
    "          /MCQ KORV Maximum Compression, keep Quality as good as possible\n",
};
constexpr std::array<const char*, 2> kUsageTailA = {
    "EXAMPLE   IMGPACK *.TGA *.cmp /KP /PQ2   will compress all TGA files to KORV\n",
    "with palette at KORV Perfect Quality compression option2.\n",
};
// Printed after the same head as tail A, so its first line continues the list of options there.
constexpr std::array<const char*, 3> kUsageTailB = {
    "          /MC  KORV Maximum Compression\n",
    "EXAMPLE   IMGPACK *.TGA *.cmp /KP /PQ2    will compress all TGA files to KORV\n",
    "with palette at KORV Perfect Quality compression option2.\n",
};

void print_title() { platform::dos_print("\nDOS - File to file software compression utility Version 4.0\n"); }

// The array's length is deduced, so the head and both tails go through one function. Each line is
// printed as data through "%s", and a percent sign in it would need no doubling.
template <size_t N>
void print_lines(const std::array<const char*, N>& lines) {
  for (const char* line : lines) platform::dos_print("%s", line);
}

void print_usage(bool no_argument) {
  print_title();
  print_lines(kUsageHead);
  print_lines(kUsageTailA);
  batch_print_missing_names(no_argument);
}

void print_invalid_option(const std::string& option) {
  console_wait_seconds(1);
  print_title();
  print_lines(kUsageHead);
  print_lines(kUsageTailB);
  // The option arrives upper-cased and with its "/", as batch_parse_options returned it.
  platform::dos_print("\nInvalid option %s", option.c_str());
}

// Must list the same formats as the switch in pack_call_front_door: one missing here is refused
// before that switch is reached.
bool is_source_format(uint8_t format) {
  return format == FMT_TGA || format == FMT_TIF || format == FMT_BMP || format == FMT_BMP_OS2 || format == FMT_PCX ||
         format == FMT_GIF;
}

void pack_file(const BatchNames& names, const std::string& path, const std::string& found_name) {
  FileInfo info{};
  // The GIF reader delivers 8 bits a pixel whatever the size of the colour table.
  if (fileinfo_get(path, &info) != ERR_OK || (info.Format == FMT_GIF ? 8 : info.BitsPerPixel) < 8) {
    // A file that cannot be identified and one of fewer than 8 bits a pixel get the same message,
    // so a 4-bit PCX is reported as unopened. A 4-bit GIF counts as 8 and goes on.
    batch_report_unopened("IMGPACK", found_name);
    return;
  }
  const std::string target = batch_target_for(names, found_name);
  print_title();
  platform::dos_print("\nCompressing image file %s to %s", path.c_str(), target.c_str());
  // The format is tested first, then whether the target is the source itself; the compression runs
  // only when both tests pass. A refusal arrives as an ordinary error code and is reported below
  // like a failed compression.
  const ErrorCode result = !is_source_format(info.Format) ? ERR_UNSUPPORTED : batch_unless_same_file(path, target, [&] {
    return pack_call_front_door(info.Format, path, target, pack_options);
  });
  if (result != ERR_OK) {
    print_title();
    // Nothing is returned to batch_run, so one failure neither ends the run nor changes its exit
    // status.
    platform::dos_print("\nERROR %d COMPRESSING IMAGE FILE %s\n", result, found_name.c_str());
  }
}

}  // namespace

int pack_main(int argc, const char* const* argv) {
  abort_enable(0);  // Esc does not stop a compression
  const std::vector<std::string> arguments(argv, argv + argc);
  // The program's own name counts as one argument, so 2 means a source without a target.
  // batch_take_names relies on this check, as it reads arguments 1 and 2.
  if (arguments.size() <= 2) {
    print_usage(arguments.size() <= 1);
    return 0;
  }
  const auto names = batch_take_names(arguments);
  if (!names) return 0;
  // Options start at index 3, after the two names. One rejected option ends the program here,
  // before any file is searched for.
  if (auto rejected = batch_parse_options(arguments, 3, pack_parse_option)) {
    print_invalid_option(*rejected);
    return 0;
  }
  // The lambda holds names by reference, which is sound because batch_run calls it only while this
  // function is still running.
  return batch_run(names->source, "IMGPACK", [&](const std::string& path, const std::string& found_name) {
    pack_file(*names, path, found_name);
  });
}
