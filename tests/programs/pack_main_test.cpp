/*
 * Runs pack_main inside the test process and compares its whole console output and exit status
 * with texts joined from the constants and helpers below. Missing names and rejected options end a
 * run before a source is tried; the later tests make a ScratchDir and step into it first, so that
 * patterns and expected messages use relative names. The options and the abort flag are globals,
 * which lets a test set or read them around a run.
 */
#include "programs/utilities/pack_main.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/errors.h"
#include "core/file_io.h"
#include "programs/utilities/batch.h"
#include "programs/utilities/pack_options.h"
#include "tests/programs/program_fixture.h"
#include "tests/support/scratch_dir.h"

namespace {

const std::string kTitle = "\nDOS - File to file software compression utility Version 4.0\n";
// The part both usage texts share. It stops after the /MCQ line so that kUsageB can add /MC there,
// and it must stay above both, since these strings are initialised in the order they are defined.
const std::string kUsageHead =
    "USEAGE: IMGPACK <source file> <target file> [/option1] [/option2] \n"
    "<source file> is any TARGA, GIF, PCX, 8 or 24 bits TIF, 8 or 24 bits BMP\n"
    "<target file> is any DOS file name\n"
    "[option1] /KP (KORV compression with VGA palette.)\n"
    "          /K default (KORV compression without the VGA palette.)\n"
    "          /K2JFIF (KORV JFIF KORV JPEG Interchange File Format 4:2:2)\n"
    "          /K1JFIF (KORV JFIF KORV JPEG Interchange File Format 4:1:1)\n"
    "          /JFIF (JFIF JPEG Interchange File Format)\n"
    "          /K2JTIF (KORV JTIF JPEG TIF 4:2:2)\n"
    "          /K1JTIF (KORV JTIF JPEG TIF 4:1:1)\n"
    "          /JTIF (JTIF JPEG TIF)\n"
    "[option2] /# any number from 2 to 255\n"
    "          or the following options for KORV compression only\n"
    "          /PQ1  default KORV Perfect Quality compression option1\n"
    "          /PQ2  default KORV Perfect Quality compression option2\n"
    "          /QFS KORV Quality by far more important than Size\n"
    "          /QMS KORV Quality more important than Size\n"
    "          /QS  KORV Quality and Size are equally Important\n"
    "          /SQS KORV Size more important than Quality sharp\n"
    "          /SQT KORV Size more important than Quality less Tiling\n"
    "          /MCQ KORV Maximum Compression, keep Quality as good as possible\n";
const std::string kUsageA = kUsageHead +
                            "EXAMPLE   IMGPACK *.TGA *.cmp /KP /PQ2   will compress all TGA files to KORV\n"
                            "with palette at KORV Perfect Quality compression option2.\n";
// Shown for an invalid option. Besides the /MC line it has one more space before "will" than
// kUsageA, and the comparisons are exact.
const std::string kUsageB = kUsageHead +
                            "          /MC  KORV Maximum Compression\n"
                            "EXAMPLE   IMGPACK *.TGA *.cmp /KP /PQ2    will compress all TGA files to KORV\n"
                            "with palette at KORV Perfect Quality compression option2.\n";

// The output for one source that was opened but failed: the title comes before the attempt and
// again before the error, which gives the result code in decimal.
std::string tried(const std::string& path, const std::string& target, int result, const std::string& name) {
  return kTitle + "\nCompressing image file " + path + " to " + target + kTitle + "\nERROR " + std::to_string(result) +
         " COMPRESSING IMAGE FILE " + name + "\n";
}

// A source refused at opening gets no title, and its message ends with the bell.
std::string not_opened(const std::string& name) { return "\nIMGPACK: error opening file " + name + "\n\a"; }

class PackMain : public ProgramTest {
 protected:
  ProgramRun pack(const std::vector<std::string>& arguments) { return run(pack_main, "IMGPACK", arguments); }
};

TEST_F(PackMain, UsageWithFewerThanTwoNames) {
  ProgramRun none = pack({});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.output, kTitle + kUsageA + "ERROR NO <source file> and <target file> specified");
  ProgramRun source_only = pack({"*.tga"});
  EXPECT_EQ(source_only.status, 0);
  EXPECT_EQ(source_only.output, kTitle + kUsageA + "ERROR NO <target file> specified");
}

TEST_F(PackMain, AnInvalidOptionWaitsASecondThenShowsTheOtherUsage) {
  // 65537 would be 1, a valid number, if it were cut to 16 bits. The /QS after each bad option
  // does not rescue the run.
  const char* invalid[] = {"/0", "/256", "/-5", "/abc", "/kpx", "/65537"};
  for (const char* option : invalid) {
    uint32_t start = platform::clock_ms();
    ProgramRun run = pack({"*.tga", "*.cmp", "/KP", option, "/QS"});
    EXPECT_GE(platform::clock_ms() - start, 1000u);
    EXPECT_EQ(run.status, 0);
    // The option is echoed in upper case, so /abc is reported as /ABC.
    EXPECT_EQ(run.output, kTitle + kUsageB + "\nInvalid option " + batch_upper_case(option)) << option;
  }
  // A key cuts the wait short and is taken.
  platform::keyboard_set_script("k");
  uint32_t start = platform::clock_ms();
  EXPECT_EQ(pack({"*.tga", "*.cmp", "/256"}).status, 0);
  // Well under the full second, so the scripted key must have ended the wait; the peek below then
  // finds the key used up.
  EXPECT_LT(platform::clock_ms() - start, 100u);
  EXPECT_FALSE(platform::bios_key_peek());
}

TEST_F(PackMain, OptionLikeNamesAreRejected) {
  // A leading slash in either name ends the run before the title is printed.
  EXPECT_EQ(pack({"/X.TGA", "OUT.CMP"}).output, "Error Bad source file /X.TGA");
  ProgramRun bad_target = pack({"in.tga", "/OUT", "/KP"});
  EXPECT_EQ(bad_target.status, 0);
  EXPECT_EQ(bad_target.output, "Error Bad source file in.tga");
}

TEST_F(PackMain, RunOverADirectoryWithATextFileAmongImages) {
  ScratchDir dir;
  dir.write("a.tga", grey_tga());
  dir.write("b.pcx", one_bit_pcx());
  dir.write("c.cmp", korv_file());
  dir.write("notes.txt", "not an image\n");
  std::filesystem::current_path(dir.path());
  // Set beforehand so that the 0 expected below shows that the run clears a leftover abort
  // request.
  codec_esc_abort = 1;
  ProgramRun run = pack({"*.*", "*.jpg", "/jfif", "/30"});
  // The run ends when the search finds no more files, which is DOS code 18, even though some
  // sources were refused.
  EXPECT_EQ(run.status, 18);
  // The 1-bit file is refused like the text file; the compressed one is no source.
  EXPECT_EQ(run.output, kTitle + "\nCompressing image file a.tga to a.JPG" + not_opened("b.pcx") +
                            tried("c.cmp", "c.JPG", ERR_UNSUPPORTED, "c.cmp") + not_opened("notes.txt"));
  EXPECT_EQ(pack_options.compress_format, 1);
  // /jfif alone would leave 5 here; the later /30 replaces it.
  EXPECT_EQ(pack_options.qfactor, 30);
  EXPECT_EQ(codec_esc_abort, 0);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "a.JPG"));
}

TEST_F(PackMain, ASourceIsNeverItsOwnTarget) {
  ScratchDir dir;
  dir.write("a.tga", grey_tga());
  std::filesystem::current_path(dir.path());
  // The target *.* turns a.tga into a.tga again, so creating the output is refused.
  EXPECT_EQ(pack({"*.tga", "*.*"}).output, tried("a.tga", "a.tga", ERR_CREATE_OUTPUT, "a.tga"));
  // Here the two names differ as text, a.tga and ./A.TGA, yet they mean the same file, so
  // comparing spellings would not be enough.
  EXPECT_EQ(pack({"A.TGA", "./a.tga"}).output, tried("a.tga", "./A.TGA", ERR_CREATE_OUTPUT, "a.tga"));
  // An output opened on the source would have cut it short; the unchanged size shows that this did
  // not happen.
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "a.tga"), grey_tga().size());
}

TEST_F(PackMain, NoMatchEndsWithTheFindFirstCode) {
  ScratchDir dir;
  std::filesystem::current_path(dir.path());
  ProgramRun none = pack({"*.tga", "*.cmp"});
  // DOS code 2 is file not found; the missing directory below gives 3, path not found.
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.output, "IMGPACK: no such file *.TGA\n");
  EXPECT_EQ(pack({"gone\\*.tga", "*.cmp"}).status, 3);
}

}  // namespace
