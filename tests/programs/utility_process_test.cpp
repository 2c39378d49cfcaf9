// The built programs as processes: what a shell sees of them.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/process_run.h"
#include "tests/support/scratch_dir.h"

namespace {

// Runs program in directory with no keyboard and the virtual clock.
ProcessRun run_in(const std::string& directory, const char* program, std::initializer_list<std::string> arguments) {
  // Each argument is quoted on its own, so the shell leaves a wildcard such as *.tga alone and the
  // program does the matching. An empty list leaves words empty.
  std::string words;
  for (const std::string& a : arguments) words += " " + shell_quoted(a);
  return run_program(directory, program, words);
}

TEST(UtilityProcess, UsageAndRejectionsExitWithZero) {
  ScratchDir dir;
  ProcessRun usage = run_in(dir.path(), IMGUNPACK_PATH, {});
  EXPECT_EQ(usage.status, 0);
  EXPECT_TRUE(usage.output.starts_with("\nDOS - File to file software decompresion utility Version 4.0\nUSEAGE:"));
  EXPECT_TRUE(usage.output.ends_with("ERROR NO <source file> and <target file> specified")) << usage.output;

  ProcessRun invalid = run_in(dir.path(), IMGPACK_PATH, {"*.tga", "*.cmp", "/kp", "/0"});
  EXPECT_EQ(invalid.status, 0);
  // The rejection comes after the whole usage text, so only the end is compared. The accepted /kp
  // before it goes unmentioned.
  EXPECT_TRUE(
      invalid.output.ends_with("/MC  KORV Maximum Compression\n"
                               "EXAMPLE   IMGPACK *.TGA *.cmp /KP /PQ2    will compress all TGA files to KORV\n"
                               "with palette at KORV Perfect Quality compression option2.\n"
                               "\nInvalid option /0"))
      << invalid.output;

  ProcessRun bad = run_in(dir.path(), IMGPACK_PATH, {"in.tga", "/out"});
  EXPECT_EQ(bad.status, 0);
  EXPECT_EQ(bad.output, "Error Bad source file in.tga");
}

TEST(UtilityProcess, NoMatchExitsWithTheFindFirstCode) {
  ScratchDir dir;
  // The directory is empty, so the search itself fails. Its DOS error code becomes the exit
  // status: 2 when no file matches, 3 when the directory in the path does not exist.
  ProcessRun none = run_in(dir.path(), IMGUNPACK_PATH, {"*.cmp", "*.tga"});
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.output, "IMGUNPACK: no such file *.CMP\n");
  EXPECT_EQ(run_in(dir.path(), IMGPACK_PATH, {dir.path().string() + "/gone/*.tga", "*.cmp"}).status, 3);
  ProcessRun view = run_in(dir.path(), IMGVIEW_PATH, {"*.tga"});
  EXPECT_EQ(view.status, 2);
  EXPECT_EQ(view.output, "IMGVIEW: no such file *.tga\n");
  EXPECT_EQ(run_in(dir.path(), IMGVIEW_PATH, {"gone/*.tga", "/T0"}).status, 3);
}

TEST(UtilityProcess, ABatchRunExitsWith18) {
  ScratchDir dir;
  dir.write("notes.txt", "not an image\n");
  // The explicit length 18, the size of a TGA header, keeps the embedded zero bytes; a plain C
  // string would end at the first one.
  dir.write("pic.tga", std::string("\0\0\3\0\0\0\0\0\0\0\0\0\2\0\2\0\x08\0", 18) + std::string(4, '\0'));
  ProcessRun run = run_in(dir.path(), IMGPACK_PATH, {"*.*", "out/*.cmp", "/jfif"});
  // Neither file is compressed, yet the status is 18, the DOS code for no more files: errors on
  // single files do not change it.
  EXPECT_EQ(run.status, 18);
  EXPECT_EQ(run.output,
            "\nIMGPACK: error opening file notes.txt\n\a"
            "\nDOS - File to file software compression utility Version 4.0\n"
            "\nCompressing image file pic.tga to OUT/pic.CMP"
            "\nDOS - File to file software compression utility Version 4.0\n"
            "\nERROR -43 COMPRESSING IMAGE FILE pic.tga\n");
}

}  // namespace
