/*
 * Runs IMGUNPACK's main routine inside the test process and compares its status and whole console
 * text, byte for byte. The text expected of a batch is put together from tried and not_opened, one
 * piece for each source in the order of the visits. The sources are bare headers, so no run here
 * decodes a picture: the error code shows how far a file got, and the printed paths show how its
 * names were built. Bare file names count from the working directory, so a test that uses them
 * enters its scratch directory before the run.
 */
#include "programs/utilities/unpack_main.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/errors.h"
#include "programs/utilities/batch.h"
#include "programs/utilities/unpack_options.h"
#include "tests/programs/program_fixture.h"
#include "tests/support/scratch_dir.h"

namespace {

const std::string kTitle = "\nDOS - File to file software decompresion utility Version 4.0\n";
const std::string kUsage =
    "USEAGE: IMGUNPACK <source file> <target file> [/option1]\n"
    "<source file> is any KORV, JFIF, or JTIF compressed file formats\n"
    "<target file> is any DOS file name\n"
    "[option1] /TGA8 decompress to 8bits color mapped TGA image file format\n"
    "          /TGA16 decompress to 16bits TGA image file format\n"
    "          default /TGA24 decompress to 24bits TGA image file format\n"
    "          /TGA32 decompress to 32bits TGA image file format\n"
    "          /TIF24 decompress to 24bits TIF image file format\n"
    "          /TIF8 decompress to 8bits color mapped TIF image file format\n"
    "          /BMP24 decompress to 24bits Windows BMP image file format\n"
    "          /BMP8 decompress to 8bits color mapped Windows BMP image file format\n"
    "          /PM24 decompress to 24bits OS/2 BMP image file format\n"
    "          /PM8 decompress to 8bits color mapped OS/2 BMP image file format\n"
    "          /PCX decompress to 8bits color mapped PCX image file format\n"
    "          /GIF decompress to 8bits color mapped GIF image file format\n"
    "DOS wildcards are also supported for <source file> and <target file>\n"
    "EXAMPLE IMGUNPACK *.cmp *.TGA /TGA24\n"
    "  will decompress all cmp files to 24bits TGA files.\n";

// The lines of one file that got as far as its front door.
std::string tried(const std::string& path, const std::string& target, int result, const std::string& name) {
  // The title comes twice for each file, before the line with both paths and again before the
  // error. The error line has the found name alone: PICS/Photo.cmp in the first line is Photo.cmp
  // in the second.
  return kTitle + "\nDecompressing image file " + path + " to " + target + kTitle + "\nERROR " +
         std::to_string(result) + " DECOMPRESSING IMAGE FILE " + name + "\n";
}

// A file that is not recognised gets neither title nor target, because it is dropped before the
// line with both paths.
std::string not_opened(const std::string& name) { return "\nIMGUNPACK: error opening file " + name + "\n\a"; }

class UnpackMain : public ProgramTest {
 protected:
  ProgramRun unpack(const std::vector<std::string>& arguments) { return run(unpack_main, "IMGUNPACK", arguments); }
};

TEST_F(UnpackMain, UsageWithFewerThanTwoNames) {
  ProgramRun none = unpack({});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.output, kTitle + kUsage + "ERROR NO <source file> and <target file> specified");
  ProgramRun source_only = unpack({"*.cmp"});
  EXPECT_EQ(source_only.status, 0);
  EXPECT_EQ(source_only.output, kTitle + kUsage + "ERROR NO <target file> specified");
}

TEST_F(UnpackMain, OptionLikeNamesAreRejectedButAbsolutePathsAreNot) {
  ProgramRun bad_source = unpack({"/X.CMP", "OUT.TGA"});
  EXPECT_EQ(bad_source.status, 0);
  EXPECT_EQ(bad_source.output, "Error Bad source file /X.CMP");
  ProgramRun bad_target = unpack({"in.cmp", "/OUT"});
  EXPECT_EQ(bad_target.status, 0);
  EXPECT_EQ(bad_target.output, "Error Bad source file in.cmp");

  ScratchDir dir;
  // An absolute path starts with a slash just as an option does. Status 3 shows that it passed the
  // name check and reached the search, where its directory was missing; a directory that exists
  // but holds no match gives 2, as in the next test.
  const std::string missing = dir.path().string() + "/missing/*.cmp";
  ProgramRun path = unpack({missing, dir.path().string() + "/*.tga"});
  EXPECT_EQ(path.status, 3);
  EXPECT_EQ(path.output, "IMGUNPACK: no such file " + batch_upper_case(missing) + "\n");
}

TEST_F(UnpackMain, NoMatchEndsWithTheFindFirstCode) {
  ScratchDir dir;
  dir.write("only.txt", "text");
  std::filesystem::current_path(dir.path());
  ProgramRun run = unpack({"*.cmp", "*.tga"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, "IMGUNPACK: no such file *.CMP\n");
}

// The headers here hold no image: a KORV of width 0, a JFIF cut short.
TEST_F(UnpackMain, RunOverADirectoryWithATextFileAmongImages) {
  ScratchDir dir;
  dir.write("a.cmp", korv_file());
  dir.write("b.jpg", jfif_file());
  dir.write("c.tga", grey_tga());
  dir.write("notes.txt", "not an image\n");
  // Both directories match *.* as well, yet neither may appear in the expected text.
  std::filesystem::create_directories(dir.path() / "d.cmp");
  std::filesystem::create_directories(dir.path() / "out");
  std::filesystem::current_path(dir.path());
  // The options go from /tif8 (7) through jfif, which has no slash and changes nothing, to /gif
  // (10). The target pattern is printed in upper case while the found stem keeps its own, so a.cmp
  // becomes OUT/a.TGA.
  ProgramRun run = unpack({"*.*", "out/*.tga", "/tif8", "jfif", "/gif"});
  // Status 18 means that the search ran out of files, not that they were decoded: every file here
  // fails.
  EXPECT_EQ(run.status, 18);
  EXPECT_EQ(run.output, tried("a.cmp", "OUT/a.TGA", ERR_OUT_OF_RANGE, "a.cmp") +
                            tried("b.jpg", "OUT/b.TGA", ERR_BAD_FORMAT, "b.jpg") +
                            tried("c.tga", "OUT/c.TGA", ERR_UNSUPPORTED, "c.tga") + not_opened("notes.txt"));
  EXPECT_EQ(unpack_options.output_type, 10);  // the last option wins
}

TEST_F(UnpackMain, NamesWithoutBothStarsGoToTheOneTarget) {
  ScratchDir dir;
  dir.write("pic1.cmp", korv_file());
  dir.write("pic2.cmp", korv_file());
  std::filesystem::create_directories(dir.path() / "pics");
  dir.write("pics/Photo.cmp", korv_file());
  std::filesystem::current_path(dir.path());
  // A question mark in the target is not filled in, so both sources are given the literal name
  // OUT?.TGA.
  EXPECT_EQ(unpack({"pic?.cmp", "out?.tga"}).output, tried("pic1.cmp", "OUT?.TGA", ERR_OUT_OF_RANGE, "pic1.cmp") +
                                                         tried("pic2.cmp", "OUT?.TGA", ERR_OUT_OF_RANGE, "pic2.cmp"));
  EXPECT_EQ(unpack({"pic1.cmp", "one.tga"}).output, tried("pic1.cmp", "ONE.TGA", ERR_OUT_OF_RANGE, "pic1.cmp"));
  // A directory in the pattern opens the found names there.
  ProgramRun in_directory = unpack({"pics/*.cmp", "*.tga"});
  EXPECT_EQ(in_directory.status, 18);
  // The directory belongs to the source only, and the target lands in the working directory. The
  // out-of-range error comes from the header, so pics/Photo.cmp was really opened under the
  // printed name PICS.
  EXPECT_EQ(in_directory.output, tried("PICS/Photo.cmp", "Photo.TGA", ERR_OUT_OF_RANGE, "Photo.cmp"));
}

TEST_F(UnpackMain, ASourceIsNeverItsOwnTarget) {
  ScratchDir dir;
  dir.write("a.cmp", korv_file());
  dir.write("b.jpg", jfif_file());
  std::filesystem::current_path(dir.path());
  // With *.* as the target, the found stem and extension are both kept, so each target is its own
  // source.
  ProgramRun same = unpack({"*.*", "*.*"});
  EXPECT_EQ(same.status, 18);
  EXPECT_EQ(same.output,
            tried("a.cmp", "a.cmp", ERR_CREATE_OUTPUT, "a.cmp") + tried("b.jpg", "b.jpg", ERR_CREATE_OUTPUT, "b.jpg"));
  // Names resolve in any case, so A.CMP is a.cmp.
  EXPECT_EQ(unpack({"a.cmp", "A.CMP"}).output, tried("a.cmp", "A.CMP", ERR_CREATE_OUTPUT, "a.cmp"));
  // The size is still that of the header, 32 bytes, so the refusal came before the file was
  // emptied.
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "a.cmp"), korv_file().size());
}

}  // namespace
