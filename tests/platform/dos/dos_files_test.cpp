/*
 * Checks the DOS-style file calls against real files: path lookup, handles with their modes, and
 * output files that replace their target in one step. An output goes from dos_create_output
 * through writes to dos_commit and then dos_close; a close without the commit throws the new data
 * away. Until the commit the data sits in a hidden file beside the target, whose name holds the
 * target's name, the process id and a number. The directory listings taken during and after a
 * write are what show this, along with the removal of files that dead processes left.
 */
#include "platform/dos/dos_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>

#include "platform/dos/dos_directory.h"
#include "tests/support/failure_causes.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

// The directories are matched in any case as well as the file name, and the result is the path as
// it is spelled on disk.
TEST(DosPath, ResolvesCaseBackslashesAndDrivePrefix) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.path() / "Pics" / "Old");
  std::string real = dir.write("Pics/Old/Cat.tga", "x");
  std::filesystem::path root = dir.path();
  const std::string root_dos = root.string();
  std::string root_back = root_dos;
  for (char& c : root_back) c = c == '/' ? '\\' : c;
  const std::string cases[] = {
      root_dos + "/Pics/Old/Cat.tga",            // exact
      root_dos + "/PICS/OLD/CAT.TGA",            // upper case
      root_back + "\\pics\\old\\cat.TGA",        // backslashes, mixed case
      "C:" + root_back + "\\PICS\\Old/CAT.tga",  // drive prefix, both separators
  };
  for (const std::string& path : cases) EXPECT_EQ(platform::dos_host_path(path), real) << path;
}

// Needs a file system that tells case apart, since elsewhere the two writes would make one file.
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
  // Cuts the file at the current position, so "abcdef" becomes "ab".
  EXPECT_TRUE(platform::dos_set_length_here(h));
  EXPECT_EQ(platform::dos_file_length(h), 2);
  // Seeking past the end does not lengthen the file by itself; the empty write that follows does.
  EXPECT_EQ(platform::dos_seek(h, 10, platform::DosSeekFrom::kStart), 10);
  EXPECT_EQ(platform::dos_write(h, "", 0), 0);  // a write of nothing sets the length
  EXPECT_EQ(platform::dos_file_length(h), 10);
  EXPECT_TRUE(platform::dos_close(h));

  int ro = platform::dos_open(name, platform::DosOpenMode::kReadOnly);
  ASSERT_GT(ro, 0);
  EXPECT_EQ(platform::dos_write(ro, "x", 1), -1);
  char buf[4];
  // The file is 10 bytes long, so all 4 are there, but just the first two were ever written.
  EXPECT_EQ(platform::dos_read(ro, buf, 4), 4);
  EXPECT_EQ(std::string(buf, 2), "ab");
  platform::dos_close(ro);

  int wo = platform::dos_open(name, platform::DosOpenMode::kCreateWrite);
  ASSERT_GT(wo, 0);
  EXPECT_EQ(platform::dos_file_length(wo), 0);  // truncated
  EXPECT_EQ(platform::dos_read(wo, buf, 1), -1);
  platform::dos_close(wo);
  // A directory is refused even for reading.
  EXPECT_EQ(platform::dos_open(dir.path().string(), platform::DosOpenMode::kReadOnly), -1);
  EXPECT_TRUE(platform::dos_delete(name));
  EXPECT_FALSE(std::filesystem::exists(name));
}

// A program started with its standard streams closed still gets handles above 2.
TEST(DosFiles, HandlesNeverTakeTheStandardStreams) {
  ScratchDir dir;
  std::string name = dir.write("f.bin", "x");
  // Standard input is closed in a child, so the test process keeps its own. A plain open there
  // would return 0, the lowest free descriptor.
  pid_t pid = fork();
  if (pid == 0) {
    ::close(0);
    int h = platform::dos_open(name, platform::DosOpenMode::kReadOnly);
    // Leaves by _exit, so that the child does not run the test program's exit handlers or flush
    // its copied output buffers.
    _exit(h > 2 ? 0 : 1);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Lists hidden names too, unlike the DOS search. Sorted because a directory iterator gives no
// fixed order.
std::vector<std::string> names_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A file that cannot be examined gives 0, which none of the expected modes equal under a usual
// umask.
unsigned mode_of(const std::filesystem::path& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// The new file is hidden beside the target, even from a batch's directory
// search, until the commit puts it in place with the mode the target would
// get: an existing target's own, else the creation mode less the umask.
TEST(DosOutput, ReplacesTheTargetOnlyAtTheCommit) {
  // The umask can be read only by setting it, so it is put straight back.
  const mode_t mask = umask(022);
  umask(mask);
  for (bool present : {false, true}) {
    ScratchDir dir;
    const std::filesystem::path target = dir.path() / "Out.tga";
    if (present) {
      dir.write("Out.tga", "earlier picture");
      std::filesystem::permissions(target, std::filesystem::perms(0640));
    }
    const int h = platform::dos_create_output(dir.file("OUT.TGA"), platform::DosOpenMode::kCreateWrite);
    ASSERT_GT(h, 0);
    EXPECT_EQ(platform::dos_write(h, "new picture", 11), 11);
    // An existing target keeps its spelling on disk; a new one takes the name as it was asked for.
    const std::string name = present ? "Out.tga" : "OUT.TGA";
    const std::vector<std::string> during = names_in(dir.path());
    ASSERT_EQ(during.size(), present ? 2u : 1u);
    // The dot sorts before the letter "O", so the hidden file comes first. Calling rfind from
    // position 0 tests for a prefix.
    EXPECT_EQ(during[0].rfind("." + name + ".", 0), 0u) << during[0];
    if (present) { EXPECT_EQ(file_bytes<std::string>(target), "earlier picture"); }
    platform::DosFindRecord record;
    platform::dos_set_dta(&record);
    EXPECT_EQ(platform::dos_find_first(dir.file("*.*")), present ? 0 : platform::DOS_FILE_NOT_FOUND);
    EXPECT_EQ(record.matches, present ? std::vector<std::string>{"Out.tga"} : std::vector<std::string>{});
    // The search area points at a local record, so it is reset before the record goes out of
    // scope.
    platform::dos_directory_reset();

    EXPECT_TRUE(platform::dos_commit(h));
    EXPECT_TRUE(platform::dos_close(h));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{name});
    EXPECT_EQ(file_bytes<std::string>(dir.path() / name), "new picture");
    // With a umask of 022 a new file gets 0644, with 077 it gets 0600; a replaced one keeps the
    // 0640 set above.
    EXPECT_EQ(mode_of(dir.path() / name), present ? 0640u : 0644u & ~mask);
  }
}

// Covers a target that exists, which keeps its bytes, and one that does not, which must not
// appear. In both cases the hidden file is gone after the close.
TEST(DosOutput, ACloseBeforeTheCommitLeavesTheTargetAsItWas) {
  for (bool present : {false, true}) {
    ScratchDir dir;
    if (present) dir.write("OUT.TGA", "earlier picture");
    const int h = platform::dos_create_output(dir.file("OUT.TGA"), platform::DosOpenMode::kCreateReadWrite);
    ASSERT_GT(h, 0);
    EXPECT_EQ(platform::dos_write(h, "half a picture", 14), 14);
    EXPECT_TRUE(platform::dos_close(h));
    EXPECT_EQ(names_in(dir.path()), present ? std::vector<std::string>{"OUT.TGA"} : std::vector<std::string>{});
    if (present) { EXPECT_EQ(file_bytes<std::string>(dir.path() / "OUT.TGA"), "earlier picture"); }
  }
}

// What an open would refuse stays refused, and makes no file.
TEST(DosOutput, RefusesWhatAnOpenRefuses) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.path() / "sub");
  // The target would be replaced by a new file beside it, so a directory or a read-only target has
  // to be refused up front and not when the data is written.
  EXPECT_EQ(platform::dos_create_output(dir.file("sub"), platform::DosOpenMode::kCreateWrite), -1);
  EXPECT_EQ(platform::dos_create_output(dir.file("none/OUT.TGA"), platform::DosOpenMode::kCreateWrite), -1);
  if (geteuid() != 0) {  // root writes over read-only files
    dir.write("ro.tga", "kept");
    std::filesystem::permissions(dir.path() / "ro.tga", std::filesystem::perms(0444));
    EXPECT_EQ(platform::dos_create_output(dir.file("ro.tga"), platform::DosOpenMode::kCreateWrite), -1);
  }
  // Counts "sub", and "ro.tga" where it was made: a refused call must leave no hidden file behind.
  EXPECT_EQ(names_in(dir.path()).size(), geteuid() != 0 ? 2u : 1u);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "sub"));
}

// A device is written in place; through a link the linked file is replaced and the link stays.
TEST(DosOutput, DevicesInPlaceAndLinksKept) {
  const int null = platform::dos_create_output("/dev/null", platform::DosOpenMode::kCreateWrite);
  ASSERT_GT(null, 0);
  EXPECT_EQ(platform::dos_write(null, "x", 1), 1);
  // There is no hidden file to put in place for a device, yet the commit must still succeed so
  // that callers need no special case.
  EXPECT_TRUE(platform::dos_commit(null));
  EXPECT_TRUE(platform::dos_close(null));

  ScratchDir dir;
  dir.write("real.tga", "earlier picture");
  // The link's text is relative, so it is resolved from the directory the link is in.
  std::filesystem::create_symlink("real.tga", dir.path() / "link.tga");
  const int h = platform::dos_create_output(dir.file("link.tga"), platform::DosOpenMode::kCreateWrite);
  ASSERT_GT(h, 0);
  EXPECT_EQ(platform::dos_write(h, "new picture", 11), 11);
  EXPECT_TRUE(platform::dos_commit(h));
  EXPECT_TRUE(platform::dos_close(h));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link.tga"));
  EXPECT_EQ(file_bytes<std::string>(dir.path() / "real.tga"), "new picture");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"link.tga", "real.tga"}));
}

// What a killed run left of the target goes when the target is next written:
// only this user's regular files of exactly the pattern, whose process is gone
// and which no one holds. The new file carries this process's id and is held.
TEST(DosOutput, RemovesWhatKilledWritersLeftOfTheTargetOnly) {
  namespace fs = std::filesystem;
  ScratchDir dir;
  // The id of a process that has ended, so names built from it look like a killed writer's.
  const int gone = failures::gone_process();
  const auto name = [](int pid, unsigned n) { return failures::pending_name("OUT.TGA", pid, n); };
  const std::string g = std::to_string(gone);
  const std::vector<std::string> stale = {name(gone, 0), name(gone, 17)};
  // Names that come close to a stale one and must survive. They differ by a live process id, a
  // leading zero or sign, an extra or non-numeric part, process id 0, no leading dot, another
  // target, or another case. The one ending in 5 has a perfect name and is spared for its lock
  // alone.
  const std::vector<std::string> kept_files = {
      name(getpid(), 0),   // a live process: this one
      name(getppid(), 3),  // and another
      ".OUT.TGA." + g,     // not the pattern
      ".OUT.TGA.0" + g + ".0",
      ".OUT.TGA." + g + ".01",
      ".OUT.TGA.+" + g + ".0",
      ".OUT.TGA." + g + ".0.1",
      ".OUT.TGA." + g + ".x",
      ".OUT.TGA.0.0",
      "OUT.TGA." + g + ".0",
      ".OTHER.TGA." + g + ".0",
      ".out.tga." + g + ".0",
      name(gone, 5),  // held by a writer whose id means nothing here
      "user.tga",
  };
  for (const std::string& n : stale) dir.write(n, "left by a killed run");
  for (const std::string& n : kept_files) dir.write(n, "kept " + n);
  // Plays a live writer through an exclusive lock. The descriptor has to stay open past
  // dos_create_output, because closing it drops the lock.
  const int held = ::open(dir.file(name(gone, 5)).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  // These three have names of the right pattern but are not regular files. The link points at
  // "user.tga", which must not be touched through it either.
  fs::create_symlink("user.tga", dir.path() / name(gone, 6));
  fs::create_directory(dir.path() / name(gone, 7));
  // Opening a FIFO for reading normally waits for a writer, so a clean-up that did this before
  // checking the type would hang here.
  ASSERT_EQ(mkfifo(dir.file(name(gone, 8)).c_str(), 0600), 0);
  std::vector<std::string> kept = kept_files;
  kept.insert(kept.end(), {name(gone, 6), name(gone, 7), name(gone, 8)});
  dir.write(name(gone, 9), "another user's");
  // Giving a file away needs root. Where chown fails the file is still this user's and counts as
  // stale, so it is left out of the kept list.
  if (chown(dir.file(name(gone, 9)).c_str(), 65534, 65534) == 0) kept.push_back(name(gone, 9));  // as root

  const int h = platform::dos_create_output(dir.file("OUT.TGA"), platform::DosOpenMode::kCreateWrite);
  ASSERT_GT(h, 0);
  std::vector<std::string> during = names_in(dir.path());
  // Takes every name that must survive out of the listing. A stale file that was not removed would
  // then be left over and break the count of one.
  for (const std::string& n : kept) {
    EXPECT_NE(std::find(during.begin(), during.end(), n), during.end()) << n;
    during.erase(std::remove(during.begin(), during.end(), n), during.end());
  }
  ASSERT_EQ(during.size(), 1u) << during[0];  // what is left is the new file alone
  const std::string mine = ".OUT.TGA." + std::to_string(getpid()) + ".";
  EXPECT_EQ(during[0].rfind(mine, 0), 0u) << during[0];
  // A flock lock belongs to an open file description, so a second open in the same process meets
  // the writer's lock as another process would. Even a shared lock is refused, which shows that
  // the writer's is exclusive.
  const int other = ::open(dir.file(during[0]).c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_EQ(flock(other, LOCK_SH | LOCK_NB), -1);
  EXPECT_EQ(errno, EWOULDBLOCK);
  ::close(other);
  // Closed without a commit, so OUT.TGA is never made.
  EXPECT_TRUE(platform::dos_close(h));
  ::close(held);

  // The contents are compared as well as the names, to show that the files were not truncated or
  // reused.
  for (const std::string& n : kept_files) EXPECT_EQ(file_bytes<std::string>(dir.path() / n), "kept " + n);
  EXPECT_TRUE(fs::is_symlink(dir.path() / name(gone, 6)));
  EXPECT_TRUE(fs::is_directory(dir.path() / name(gone, 7)));
}

}  // namespace
