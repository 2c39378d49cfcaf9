/*
 * Checks the DOS file search on a host file system: wildcard matching, the find-first and
 * find-next pair, and the test for two names of one file. A search leaves its current name in the
 * transfer area, and find-next goes on from whatever area is set at that moment, so a first call
 * must come before any next call. The area is state shared by the whole process, which is why the
 * fixture resets it after each test. Files are made in scratch directories.
 */
#include "platform/dos/dos_directory.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "tests/support/scratch_dir.h"

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative values other than
// EOF.
std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

class DosDirectory : public ::testing::Test {
 protected:
  void TearDown() override { platform::dos_directory_reset(); }

  // Every name a search over pattern finds, in order, and its final code.
  static std::pair<std::vector<std::string>, int> search(const std::string& pattern) {
    std::vector<std::string> names;
    int code = platform::dos_find_first(pattern);
    while (code == 0) {
      names.push_back(platform::dos_get_dta()->name);
      code = platform::dos_find_next();
    }
    return {names, code};
  }
};

TEST(DosWildcard, MatchesLongNamesInAnyCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // A pattern's final dot may match nothing, so "*.*" and "PIC.*" take names without an extension,
  // while "*." refuses "pic.tga". A question mark stands for exactly one character: "PIC?.CMP"
  // takes neither "PIC.CMP" nor "PIC12.CMP". A star can run across dots and has to be retried
  // further on, as "A*B*C" shows.
  const Case cases[] = {
      {"*.*", "README", true},        {"*.*", "a.b.c", true},
      {"*.", "README", true},         {"*.", "pic.tga", false},
      {"*.TGA", "pic.tga", true},     {"*.TGA", "my holiday.photo.TGA", true},
      {"*.TGA", "pic.tgax", false},   {"PIC?.CMP", "pic1.cmp", true},
      {"PIC?.CMP", "PIC.CMP", false}, {"PIC?.CMP", "PIC12.CMP", false},
      {"PIC.*", "PIC", true},         {"PIC.*", "PICX", false},
      {"PIC.*", "pic.tar.gz", true},  {"P*C.TGA", "pxxxc.tga", true},
      {"A*B*C", "aXbYc", true},       {"A*B*C", "aXbY", false},
      {"*", "anything at all", true}, {"", "x", false},
      {"CAT.TGA", "cat.tga", true},   {"CAT.TGA", "cat.tga.bak", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::dos_wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(DosDirectory, FindsRegularVisibleFilesSortedWithRealNames) {
  ScratchDir dir;
  dir.write("b.TGA", "");
  dir.write("a.tga", "");
  dir.write("Notes.txt", "");
  dir.write(".hidden.tga", "");
  // Its name fits the pattern, so it is the file type alone that keeps it out of the result.
  std::filesystem::create_directory(dir.path() / "folder.tga");
  auto [names, code] = search(dir.file("*.TGA"));
  EXPECT_EQ(names, (std::vector<std::string>{"a.tga", "b.TGA"}));
  EXPECT_EQ(code, platform::DOS_NO_MORE_FILES);
  EXPECT_EQ(platform::dos_find_next(), platform::DOS_NO_MORE_FILES);

  // The directory part resolves in any case, as the utilities upper-case it.
  auto [any_case, any_case_code] = search(upper(dir.file("*.*")));
  // The order is by character code and not by letter: "N" (4E) sorts before "a" (61).
  EXPECT_EQ(any_case, (std::vector<std::string>{"Notes.txt", "a.tga", "b.TGA"}));
  EXPECT_EQ(any_case_code, platform::DOS_NO_MORE_FILES);
}

// Two failures are kept apart: the directory is there but nothing in it matches, or the directory
// part itself is missing or is a file. A path ending in a separator has an empty pattern, so an
// existing directory gives "file not found" and a missing one "path not found".
TEST_F(DosDirectory, FirstCallCodes) {
  ScratchDir dir;
  std::string file = dir.write("only.txt", "");
  EXPECT_EQ(platform::dos_find_first(dir.file("*.TGA")), platform::DOS_FILE_NOT_FOUND);
  EXPECT_EQ(platform::dos_find_first(dir.file("missing/*.TGA")), platform::DOS_PATH_NOT_FOUND);
  EXPECT_EQ(platform::dos_find_first(file + "/*.*"), platform::DOS_PATH_NOT_FOUND);
  EXPECT_EQ(platform::dos_find_first(dir.file("folder\\")), platform::DOS_PATH_NOT_FOUND);
  EXPECT_EQ(platform::dos_find_first(dir.path().string() + "/"), platform::DOS_FILE_NOT_FOUND);
  // A plain name is found once.
  EXPECT_EQ(search(dir.file("ONLY.TXT")), (std::pair<std::vector<std::string>, int>{{"only.txt"}, 18}));
}

TEST_F(DosDirectory, FilesMadeDuringASearchAreNotVisited) {
  ScratchDir dir;
  dir.write("a.tga", "");
  dir.write("b.tga", "");
  ASSERT_EQ(platform::dos_find_first(dir.file("*.tga")), 0);
  // Sorts between the two names already there, so a search that read the directory anew at each
  // step would return it next.
  dir.write("a2.tga", "");
  dir.write("c.tga", "");
  ASSERT_EQ(platform::dos_find_next(), 0);
  EXPECT_EQ(platform::dos_get_dta()->name, "b.tga");
  EXPECT_EQ(platform::dos_find_next(), platform::DOS_NO_MORE_FILES);
}

TEST_F(DosDirectory, EachTransferAreaKeepsItsOwnSearch) {
  ScratchDir dir;
  dir.write("a.tga", "");
  dir.write("b.tga", "");
  dir.write("x.cmp", "");
  // An area is in place before any is set, and its pointer is kept to switch back to later.
  platform::DosFindRecord* dos_own = platform::dos_get_dta();
  ASSERT_NE(dos_own, nullptr);
  ASSERT_EQ(platform::dos_find_first(dir.file("*.tga")), 0);

  platform::DosFindRecord mine;
  platform::dos_set_dta(&mine);
  EXPECT_EQ(platform::dos_get_dta(), &mine);
  ASSERT_EQ(platform::dos_find_first(dir.file("*.cmp")), 0);
  EXPECT_EQ(mine.name, "x.cmp");
  // Runs the second search to its end, which must leave the first one, stored in the other area,
  // able to go on.
  EXPECT_EQ(platform::dos_find_next(), platform::DOS_NO_MORE_FILES);

  platform::dos_set_dta(dos_own);
  EXPECT_EQ(dos_own->name, "a.tga");
  ASSERT_EQ(platform::dos_find_next(), 0);
  EXPECT_EQ(dos_own->name, "b.tga");
}

TEST(DosSameFile, OneFileUnderEveryName) {
  ScratchDir dir;
  std::string a = dir.write("Pic.cmp", "a");
  std::string b = dir.write("other.cmp", "b");
  // A hard link has a path of its own, so comparing resolved paths would not be enough to find it
  // the same.
  std::filesystem::create_hard_link(a, dir.file("linked.cmp"));
  EXPECT_TRUE(platform::dos_same_file(a, a));
  EXPECT_TRUE(platform::dos_same_file(a, upper(a)));
  EXPECT_TRUE(platform::dos_same_file(a, dir.path().string() + "/./PIC.CMP"));
  EXPECT_TRUE(platform::dos_same_file(a, dir.file("linked.cmp")));
  EXPECT_FALSE(platform::dos_same_file(a, b));
  // A name with no file behind it is the same as no other.
  EXPECT_FALSE(platform::dos_same_file(a, dir.file("new.tga")));
}

}  // namespace
