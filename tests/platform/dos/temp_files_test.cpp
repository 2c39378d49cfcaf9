#include "platform/dos/temp_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/scratch_dir.h"

namespace {

class TempFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = getenv("TMP");
    if (old) saved_ = old;
    had_tmp_ = old != nullptr;
    setenv("TMP", dir_.path().c_str(), 1);
  }
  void TearDown() override {
    if (had_tmp_) setenv("TMP", saved_.c_str(), 1);
    else unsetenv("TMP");
  }
  ScratchDir dir_;
  std::string saved_;
  bool had_tmp_ = false;
};

TEST_F(TempFiles, CreatedInTmpExclusivelyPrivateAndDeleted) {
  std::string name;
  int fd = platform::temp_file_create(name);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(std::filesystem::path(name).parent_path(), dir_.path());
  EXPECT_EQ(std::filesystem::path(name).filename().string().rfind("KV", 0), 0u);
  struct stat st;
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A name that is taken is skipped, never opened: make the next two names exist.
  auto next = [&](int ahead) {
    std::string stem = std::filesystem::path(name).filename().string().substr(2);
    return dir_.file("KV" + std::to_string(std::stoi(stem) + ahead));
  };
  std::ofstream(next(1)) << "keep";
  std::ofstream(next(2)) << "keep";
  std::string second;
  int fd2 = platform::temp_file_create(second);
  ASSERT_GE(fd2, 0);
  EXPECT_EQ(second, next(3));
  std::ifstream kept(next(1));
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "keep");

  close(fd);
  close(fd2);
  EXPECT_TRUE(platform::temp_file_delete(name));
  EXPECT_TRUE(platform::temp_file_delete(second));
  EXPECT_FALSE(std::filesystem::exists(name));
}

TEST_F(TempFiles, UnusableTmpFallsBackToTheCurrentDirectory) {
  ScratchDir cwd;
  setenv("TMP", dir_.file("no-such-dir").c_str(), 1);
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(cwd.path());
  std::string name;
  int fd = platform::temp_file_create(name);
  const bool made_here = std::filesystem::exists(cwd.path() / std::filesystem::path(name).filename());
  platform::temp_file_delete(name);  // a relative name: gone before another directory is current
  std::filesystem::current_path(old);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(std::filesystem::path(name).parent_path(), ".");
  EXPECT_TRUE(made_here);
}

// A child process of its own makes a temporary file, or a new file beside
// dir/OUT.TGA, and ends by exit or by the signal; the file must be gone.
std::string file_left_by_child(int sig, const std::string& beside_dir = "") {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const std::string sig_text = std::to_string(sig);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    if (dup2(fds[1], STDOUT_FILENO) < 0) _exit(126);
    // The child starts as from a shell, not with what this process ignores or blocks.
    for (int s : {SIGINT, SIGTERM, SIGHUP}) signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const char* args[] = {TEMP_FILE_CHILD_PATH, sig_text.c_str(), beside_dir.empty() ? nullptr : beside_dir.c_str(),
                          nullptr};
    execv(args[0], const_cast<char* const*>(args));
    _exit(127);
  }
  close(fds[1]);
  char buf[4096];
  ssize_t n = read(fds[0], buf, sizeof buf);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (sig != 0 && !(WIFSIGNALED(status) && WTERMSIG(status) == sig)) return "child not ended by the signal";
  if (sig == 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) return "child did not exit with 0";
  if (n <= 1) return "no name from child";
  return std::string(buf, static_cast<size_t>(n) - 1);
}

TEST_F(TempFiles, GoneAfterExitAndAfterSigterm) {
  for (int sig : {0, SIGTERM}) {
    std::string name = file_left_by_child(sig);
    ASSERT_EQ(std::filesystem::path(name).parent_path(), dir_.path()) << name;
    EXPECT_FALSE(std::filesystem::exists(name)) << (sig != 0 ? "SIGTERM" : "exit");
  }
}

// A new file beside a target is hidden, in the target's directory, and goes
// the same ways, Ctrl-C included.
TEST_F(TempFiles, NewFilesBesideATargetGoAtExitAndOnSignals) {
  ScratchDir target_dir;
  for (int sig : {0, SIGINT, SIGTERM}) {
    std::string name = file_left_by_child(sig, target_dir.path().string());
    const std::filesystem::path path(name);
    ASSERT_EQ(path.parent_path(), target_dir.path()) << name;
    EXPECT_EQ(path.filename().string().rfind(".OUT.TGA.", 0), 0u) << name;
    EXPECT_FALSE(std::filesystem::exists(name)) << sig;
  }
  EXPECT_TRUE(std::filesystem::is_empty(target_dir.path()));
}

}  // namespace
