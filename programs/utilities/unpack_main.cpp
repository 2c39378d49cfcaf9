/*
 * Checks the argument count, takes the two names, stores the options and then lets batch_run pass
 * the files to unpack_file. The options must be parsed before batch_run starts, since unpack_file
 * reads unpack_options.output_type for each file. A file's failure is printed and not returned, so
 * batch_run's status carries no word of it.
 */
#include "programs/utilities/unpack_main.h"

#include <array>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/fileinfo.h"
#include "platform/screen/console.h"
#include "programs/utilities/batch.h"
#include "programs/utilities/unpack_front_door.h"
#include "programs/utilities/unpack_options.h"

namespace {

constexpr std::array<const char*, 18> kUsage = {
    "USEAGE: IMGUNPACK <source file> <target file> [/option1]\n",
    "<source file> is any KORV, JFIF, or JTIF compressed file formats\n",
    "<target file> is any DOS file name\n",
    "[option1] /TGA8 decompress to 8bits color mapped TGA image file format\n",
    "          /TGA16 decompress to 16bits TGA image file format\n",
    "          default /TGA24 decompress to 24bits TGA image file format\n",
    "          /TGA32 decompress to 32bits TGA image file format\n",
    "          /TIF24 decompress to 24bits TIF image file format\n",
    "          /TIF8 decompress to 8bits color mapped TIF image file format\n",
    "          /BMP24 decompress to 24bits Windows BMP image file format\n",
    "          /BMP8 decompress to 8bits color mapped Windows BMP image file format\n",
    "          /PM24 decompress to 24bits OS/2 BMP image file format\n",
    "          /PM8 decompress to 8bits color mapped OS/2 BMP image file format\n",
    "          /PCX decompress to 8bits color mapped PCX image file format\n",
    "          /GIF decompress to 8bits color mapped GIF image file format\n",
    "DOS wildcards are also supported for <source file> and <target file>\n",
    "EXAMPLE IMGUNPACK *.cmp *.TGA /TGA24\n",
    "  will decompress all cmp files to 24bits TGA files.\n",
};

void print_title() { platform::dos_print("\nDOS - File to file software decompresion utility Version 4.0\n"); }

void print_usage(bool no_argument) {
  print_title();
  for (const char* line : kUsage) platform::dos_print("%s", line);
  batch_print_missing_names(no_argument);
}

bool is_compressed_format(uint8_t format) { return format == FMT_KORV || format == FMT_JFIF || format == FMT_JTIF; }

// Reads the file's header first: one that can't be read is reported under its found name and left
// before a target name is built.
void unpack_file(const BatchNames& names, const std::string& path, const std::string& found_name) {
  FileInfo info{};
  if (fileinfo_get(path, &info) != ERR_OK) {
    batch_report_unopened("IMGUNPACK", found_name);
    return;
  }
  const std::string target = batch_target_for(names, found_name);
  print_title();
  platform::dos_print("\nDecompressing image file %s to %s", path.c_str(), target.c_str());
  // The format is tested first, so a file that isn't compressed gives ERR_UNSUPPORTED without the
  // names being compared or a decompressor called. The front door call goes in as a lambda because
  // batch_unless_same_file decides whether it runs; either way its result is the one reported
  // below.
  const ErrorCode result =
      !is_compressed_format(info.Format) ? ERR_UNSUPPORTED : batch_unless_same_file(path, target, [&] {
        return unpack_call_front_door(path, target, unpack_options.output_type);
      });
  if (result != ERR_OK) {
    print_title();
    platform::dos_print("\nERROR %d DECOMPRESSING IMAGE FILE %s\n", result, found_name.c_str());
  }
}

}  // namespace

int unpack_main(int argc, const char* const* argv) {
  const std::vector<std::string> arguments(argv, argv + argc);
  // The program's own name counts: size 1 means no argument at all and size 2 a source without a
  // target. Both print the usage and end with status 0.
  if (arguments.size() <= 2) {
    print_usage(arguments.size() <= 1);
    return 0;
  }
  const auto names = batch_take_names(arguments);
  if (!names) return 0;
  // Index 3 is the first argument after program name, source and target.
  batch_parse_options(arguments, 3, unpack_parse_option);  // every option is taken
  // The lambda holds names by reference, which works because names lives until batch_run has
  // returned.
  return batch_run(names->source, "IMGUNPACK", [&](const std::string& path, const std::string& found_name) {
    unpack_file(*names, path, found_name);
  });
}
