/*
 * Checks the DOS path lookup and file handle functions against real files, with a ScratchDir for
 * each test. The path tests compare the name that comes back with the spelling on disk. The handle
 * test takes one file through three open modes in turn, so each step depends on the length and
 * content the step before it left.
 */
#include "platform/dos_files.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/scratch_dir.h"

namespace {

TEST(DosPath, ResolvesCaseBackslashesAndDrivePrefix) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.path() / "Pics" / "Old");
  std::string real = dir.write("Pics/Old/Cat.tga", "x");
  std::filesystem::path root = dir.path();
  const std::string root_dos = root.string();
  std::string root_back = root_dos;
  for (char& c : root_back) c = c == '/' ? '\\' : c;
  // The scratch directory's own part keeps its letter case; only the names below it vary, and each
  // must give the spelling on disk.
  const std::string cases[] = {
      root_dos + "/Pics/Old/Cat.tga",        // exact
      root_dos + "/PICS/OLD/CAT.TGA",        // upper case
      root_back + "\\pics\\old\\cat.TGA",    // backslashes, mixed case
      "C:" + root_back + "\\PICS\\Old/CAT.tga",  // drive prefix, both separators
  };
  for (const std::string& path : cases) EXPECT_EQ(platform::dos_host_path(path), real) << path;
}

// Needs a host file system that tells case apart, or the second write would replace the first
// file.
TEST(DosPath, ExactMatchWinsOverOtherCase) {
  ScratchDir dir;
  dir.write("a.tga", "lower");
  dir.write("A.TGA", "upper");
  EXPECT_EQ(platform::dos_host_path(dir.file("A.TGA")), dir.file("A.TGA"));
  EXPECT_EQ(platform::dos_host_path(dir.file("a.tga")), dir.file("a.tga"));
}

TEST(DosFiles, ModesSeekAndLength) {
  ScratchDir dir;
  std::string name = dir.file("f.bin");
  int h = platform::dos_open(name, platform::DosOpenMode::kCreateReadWrite);
  ASSERT_GT(h, 0);
  EXPECT_EQ(platform::dos_write(h, "abcdef", 6), 6);
  EXPECT_EQ(platform::dos_seek(h, 2, platform::DosSeekFrom::kStart), 2);
  // Cuts at the current position: six bytes become two, and "ab" is left for the read below.
  EXPECT_TRUE(platform::dos_set_length_here(h));
  EXPECT_EQ(platform::dos_file_length(h), 2);
  EXPECT_EQ(platform::dos_seek(h, 10, platform::DosSeekFrom::kStart), 10);
  EXPECT_EQ(platform::dos_write(h, "", 0), 0);  // a write of nothing sets the length
  EXPECT_EQ(platform::dos_file_length(h), 10);
  EXPECT_TRUE(platform::dos_close(h));

  int ro = platform::dos_open(name, platform::DosOpenMode::kReadOnly);
  ASSERT_GT(ro, 0);
  EXPECT_EQ(platform::dos_write(ro, "x", 1), -1);
  char buf[4];
  EXPECT_EQ(platform::dos_read(ro, buf, 4), 4);
  // Only the two bytes that were written as text are compared; the others came from extending the
  // file to 10.
  EXPECT_EQ(std::string(buf, 2), "ab");
  platform::dos_close(ro);

  int wo = platform::dos_open(name, platform::DosOpenMode::kCreateWrite);
  ASSERT_GT(wo, 0);
  EXPECT_EQ(platform::dos_file_length(wo), 0);  // truncated
  EXPECT_EQ(platform::dos_read(wo, buf, 1), -1);
  platform::dos_close(wo);
  EXPECT_EQ(platform::dos_open(dir.path().string(), platform::DosOpenMode::kReadOnly), -1);
  EXPECT_TRUE(platform::dos_delete(name));
  EXPECT_FALSE(std::filesystem::exists(name));
}

// A program started with its standard streams closed still gets handles above 2.
TEST(DosFiles, HandlesNeverTakeTheStandardStreams) {
  ScratchDir dir;
  std::string name = dir.write("f.bin", "x");
  pid_t pid = fork();
  if (pid == 0) {
    ::close(0);
    // Descriptor 0 is now the lowest free one, which a plain open would return.
    int h = platform::dos_open(name, platform::DosOpenMode::kReadOnly);
    _exit(h > 2 ? 0 : 1);
  }
  // Read as a wait status, -1 is no normal exit, so a failed wait cannot pass.
  int status = -1;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
