/*
 * Checks how a DOS-style batch run turns a found file name and a wildcard pattern into a target
 * name, how it sorts options from paths, and how its loop calls a step for each matching file. The
 * name and option tests compare plain return values. The BatchRun tests use real files in a
 * scratch directory and record the steps' calls in visits.
 */
#include "programs/utilities/batch.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/screen/console.h"
#include "platform/dos/dos_directory.h"
#include "tests/support/scratch_dir.h"

namespace {

struct TargetCase {
  const char* found;
  const char* pattern;
  const char* target;
};

void expect_targets(std::initializer_list<TargetCase> cases) {
  for (const TargetCase& c : cases)
    EXPECT_EQ(batch_make_target_name(c.found, c.pattern), c.target) << c.found << " " << c.pattern;
}

TEST(BatchTargetName, TheNameTable) {
  expect_targets({
      {"PIC.CMP", "*.TGA", "PIC.TGA"},
      {"PIC.CMP", "X*.TGA", "XPIC.TGA"},
      {"PIC.CMP", "*", "PIC"},
      {"PIC.CMP", "*.*", "PIC.CMP"},
      {"PIC.CMP", "NEW.*", "NEW.CMP"},
      {"PIC.CMP", "D:\\OUT\\*.TGA", "D:\\OUT\\PIC.TGA"},
      {"PIC.CMP", "?*.TGA", "PIC.TGA"},
      {"PIC.CMP", "??X*.BMP", "PIXC.BMP"},
      {"PIC.CMP", "A*B.TGA", "APIC.TGA"},
      {"PIC.CMP", "*.T?A", "PIC.TMA"},
      {"PIC.CMP", "*.", "PIC"},
      {"README", "*.TGA", "README.TGA"},
      {"README", "*.*", "README"},
  });
}

TEST(BatchTargetName, QuestionMarksOnly) {
  expect_targets({
      {"PIC1.CMP", "OUT?.TGA", "OUT1.TGA"},
      {"PIC.CMP", "???.T??", "PIC.TMP"},
      // At or past the end of the source part a "?" adds nothing, as DOS COPY does.
      {"PIC.CMP", "????????.???", "PIC.CMP"},
      {"PIC.CMP", "????X.TGA", "PICX.TGA"},
      {"PIC", "*.??", "PIC"},
      // A "*" there adds nothing either.
      {"PIC.CMP", "???*.TGA", "PIC.TGA"},
      {"PIC.CMP", "*.???*", "PIC.CMP"},
  });
}

// The directory part ends at the last slash, backslash or drive colon, so the dot in "OUT.D\\*"
// does not start an extension.
TEST(BatchTargetName, DirectoryPartsAreKeptAsWritten) {
  expect_targets({
      {"PIC.CMP", "..\\OUT\\*.TGA", "..\\OUT\\PIC.TGA"},
      {"PIC.CMP", "OUT.D\\*", "OUT.D\\PIC"},
      {"PIC.CMP", "../out.v2/*.*", "../out.v2/PIC.CMP"},
      // "?" counts places in the last component, not in the whole pattern.
      {"PIC.CMP", "OUT.D/??X*.BMP", "OUT.D/PIXC.BMP"},
      {"PIC.CMP", "/data/pics/?X*.TGA", "/data/pics/PXIC.TGA"},
      {"PIC.CMP", "A:*.TGA", "A:PIC.TGA"},
  });
}

// Names are not cut to 8.3, and a found name normally splits at its last dot, so "photo.2024"
// stays whole. "c..cmp" is taken as a base without an extension, so .TGA is appended to all of it.
TEST(BatchTargetName, LongNamesAndOnePatternForMany) {
  const std::string long_base(200, 'a');
  EXPECT_EQ(batch_make_target_name(long_base + ".cmp", "OUT\\*.TGA"), "OUT\\" + long_base + ".TGA");
  expect_targets({
      {"my holiday photo.2024.cmp", "*.TGA", "my holiday photo.2024.TGA"},
      {"archive.tar.cmp", "X*.*", "Xarchive.tar.cmp"},
      // The found name keeps its own case; the pattern's letters are as given.
      {"pic.cmp", "OUT/*_A.TGA", "OUT/pic.TGA"},
      {"a.cmp", "OUT/*.TGA", "OUT/a.TGA"},
      {"b", "OUT/*.TGA", "OUT/b.TGA"},
      {"c..cmp", "OUT/*.TGA", "OUT/c..cmp.TGA"},
  });
}

TEST(BatchNames, DirectoryPrefixStarAndOptionWords) {
  const std::pair<const char*, const char*> prefixes[] = {
      {"C:\\IMG\\*.TGA", "C:\\IMG\\"},
      {"A:*.CMP", "A:"},
      {"..\\PIC?.GIF", "..\\"},
      {"*.*", ""},
      {"\\*.TGA", "\\"},
      {"pics/*.TGA", "pics/"},
      {"/data/pics/*.TGA", "/data/pics/"},
      {"", ""},
  };
  for (const auto& [pattern, prefix] : prefixes) EXPECT_EQ(batch_dir_prefix(pattern), prefix) << pattern;

  EXPECT_TRUE(batch_has_star("*.CMP"));
  EXPECT_FALSE(batch_has_star("PIC?.CMP"));
  EXPECT_FALSE(batch_has_star(""));

  // A word is an option when it starts with a slash and has no second one; that is how "/X.TGA"
  // differs from an absolute path.
  EXPECT_TRUE(batch_is_option("/KP"));
  EXPECT_TRUE(batch_is_option("/X.TGA"));
  EXPECT_TRUE(batch_is_option("/"));
  EXPECT_FALSE(batch_is_option("/data/pics/*.TGA"));
  EXPECT_FALSE(batch_is_option("JFIF"));
  EXPECT_FALSE(batch_is_option(""));

  EXPECT_EQ(batch_upper_case("aBz09-_\xe9.tga"), "ABZ09-_\xe9.TGA");
}

TEST(BatchOptions, UpperCasedLeftToRightUntilOneIsRejected) {
  std::vector<std::string> seen;
  auto parse = [&](const std::string& text) {
    seen.push_back(text);
    return text == "BAD" ? OPTION_REJECTED : OPTION_TAKEN;
  };
  const std::vector<std::string> arguments = {"prog", "a", "b", "/kp", "jfif", "/dir/x", "/Bad", "/later"};
  // Parsing starts at index 3. "jfif" and "/dir/x" are not options and never reach the parser,
  // which gets the text upper-cased and without its slash. The rejected option comes back with its
  // slash, and "/later" is not tried.
  EXPECT_EQ(batch_parse_options(arguments, 3, parse), "/BAD");
  EXPECT_EQ(seen, (std::vector<std::string>{"KP", "BAD"}));
  seen.clear();
  EXPECT_EQ(batch_parse_options({"prog", "a", "b", "/x", "/"}, 3, parse), std::nullopt);
  EXPECT_EQ(seen, (std::vector<std::string>{"X", ""}));
}

class BatchRun : public ::testing::Test {
 protected:
  void TearDown() override { platform::dos_directory_reset(); }

  // Runs the loop, recording each step's path and found name.
  int run(const std::string& pattern) {
    return batch_run(pattern, "PROG",
                     [&](const std::string& path, const std::string& name) { visits.push_back(path + "|" + name); });
  }
  // GoogleTest builds a new fixture for each test, so this starts empty; several run calls in one
  // test add to the same list.
  std::vector<std::string> visits;
};

TEST_F(BatchRun, VisitsEveryMatchInNameOrderAndEndsWith18) {
  ScratchDir dir;
  dir.write("b.cmp", "");
  dir.write("A.CMP", "");
  dir.write("c.tga", "");
  const std::string prefix = dir.path().string() + "/";
  platform::DosFindRecord callers;
  // A marker that would be overwritten if the loop's own searches used the caller's transfer area.
  callers.name = "untouched";
  platform::dos_set_dta(&callers);
  EXPECT_EQ(run(prefix + "*.CMP"), 18);
  EXPECT_EQ(visits, (std::vector<std::string>{prefix + "A.CMP|A.CMP", prefix + "b.cmp|b.cmp"}));
  // The caller's transfer area is back and unchanged.
  EXPECT_EQ(platform::dos_get_dta(), &callers);
  EXPECT_EQ(callers.name, "untouched");
}

// The two codes tell an existing directory without a match from a missing directory; in both cases
// the step is not called.
TEST_F(BatchRun, NoMatchPrintsTheLineAndGivesTheFindFirstCode) {
  ScratchDir dir;
  platform::console_capture_begin();
  EXPECT_EQ(run(dir.file("*.CMP")), platform::DOS_FILE_NOT_FOUND);
  EXPECT_EQ(run(dir.file("none/*.CMP")), platform::DOS_PATH_NOT_FOUND);
  EXPECT_EQ(platform::console_capture_end(),
            "PROG: no such file " + dir.file("*.CMP") + "\nPROG: no such file " + dir.file("none/*.CMP") + "\n");
  EXPECT_TRUE(visits.empty());
}

// The step's "a.tga.copy.tga" itself matches "*.TGA" and sorts before "b.tga". A loop that picked
// up new files as it went could visit it and then copies of copies, so only the two original names
// may appear.
TEST_F(BatchRun, FilesTheStepsWriteAreNotVisited) {
  ScratchDir dir;
  dir.write("a.tga", "");
  dir.write("b.tga", "");
  int status = batch_run(dir.file("*.TGA"), "PROG", [&](const std::string&, const std::string& name) {
    visits.push_back(name);
    dir.write(name + ".copy.tga", "");
  });
  EXPECT_EQ(status, 18);
  EXPECT_EQ(visits, (std::vector<std::string>{"a.tga", "b.tga"}));
}

}  // namespace
