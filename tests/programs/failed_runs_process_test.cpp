// IMGUNPACK and IMGPACK as processes, failed in each way a run can fail, with
// the target absent and present: afterwards the target is absent or byte for
// byte what it was, the directory holds no new file, and the program says
// what it always said. A run that succeeds writes what an undisturbed run
// writes. A run killed outright leaves its new file until the target's next run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/failure_causes.h"
#include "tests/support/peer_tools.h"
#include "tests/support/process_run.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using failures::Files;

enum class Cause { kIdentification, kProbe, kCut, kAllocation, kDiskFull, kFileSizeLimit, kSigint, kSigterm, kSigkill };

struct Road {
  const char* program;
  const char* extension;  // of its sources: good, cut, refused, text and big
  const char* target;
  const char* options;
};

const Road kUnpack = {IMGUNPACK_PATH, "jpg", "OUT.TGA", "/TGA24"};
const Road kPack = {IMGPACK_PATH, "tga", "OUT.CMP", "/JFIF"};

// What each cause gives the programs' source, and what a run then says.
struct Case {
  Cause cause;
  const char* name;
  const char* source;  // stem of the source
  std::string unpack_says, pack_says;
};

const Case kCases[] = {
    {Cause::kIdentification, "Identification", "text", "IMGUNPACK: error opening file text.jpg",
     "IMGPACK: error opening file text.tga"},
    // The pack road's refusal after its target is created: a one-row picture at half height.
    {Cause::kProbe, "Probe", "refused", "ERROR -9 DECOMPRESSING IMAGE FILE refused.jpg",
     "ERROR -42 COMPRESSING IMAGE FILE refused.tga"},
    {Cause::kCut, "Cut", "cut", "ERROR -34 DECOMPRESSING IMAGE FILE cut.jpg",
     "ERROR -7 COMPRESSING IMAGE FILE cut.tga"},
    {Cause::kAllocation, "Allocation", "good", "", ""},
    {Cause::kDiskFull, "DiskFull", "good", "ERROR -5 DECOMPRESSING IMAGE FILE good.jpg",
     "ERROR -5 COMPRESSING IMAGE FILE good.tga"},
    {Cause::kFileSizeLimit, "FileSizeLimit", "good", "ERROR -5 DECOMPRESSING IMAGE FILE good.jpg",
     "ERROR -5 COMPRESSING IMAGE FILE good.tga"},
    {Cause::kSigint, "Sigint", "big", "", ""},
    {Cause::kSigterm, "Sigterm", "big", "", ""},
    {Cause::kSigkill, "Sigkill", "big", "", ""},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

ProcessRun shell(const std::string& script) {
  return run_process("sh -c " + shell_quoted(script) + " </dev/null 2>&1");
}

peers::Rgb noise(int width, int height) { return {width, height, failures::noise(size_t{3} * width * height, 3)}; }

// The sources, made by the peers: a 12-megapixel picture for the long runs
// that a signal stops.
bool make_sources(const fs::path& dir, bool big) {
  const std::string in = "cd " + shell_quoted(dir.string()) + " && ";
  if (big) {
    return peers::write_ppm((dir / "big.ppm").string(), noise(4000, 3000)) &&
           peers::run(in +
                      "cjpeg big.ppm > big.jpg && /usr/bin/python3 -c \"from PIL import Image;"
                      " Image.open('big.ppm').save('big.tga')\"");
  }
  return peers::write_ppm((dir / "good.ppm").string(), noise(320, 240)) &&
         peers::write_ppm((dir / "one.ppm").string(), noise(5, 1)) &&
         peers::run(in +
                    "cjpeg good.ppm > good.jpg && cjpeg -progressive good.ppm > refused.jpg"
                    " && /usr/bin/python3 -c \"from PIL import Image; Image.open('good.ppm').save('good.tga');"
                    " Image.open('one.ppm').save('refused.tga')\""
                    " && head -c 40000 good.jpg > cut.jpg && head -c 40000 good.tga > cut.tga"
                    " && echo not a picture > text.jpg && cp text.jpg text.tga");
}

std::string where(const Road& road, const Files& before) {
  return std::string(road.program == kPack.program ? "IMGPACK" : "IMGUNPACK") + ", target " +
         (before.empty() ? "absent" : "present");
}

class FailedRunsProcess : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const Cause c = GetParam().cause;
    fs::create_directory(runs_.root() / "src");
    const bool long_run = c == Cause::kSigint || c == Cause::kSigterm || c == Cause::kSigkill;
    ASSERT_TRUE(make_sources(runs_.root() / "src", long_run));
  }

  // From a run's directory: a relative path, which the program's upper case still finds.
  std::string source(const Road& road) const {
    return "../src/" + std::string(GetParam().source) + "." + road.extension;
  }
  std::string options(const Road& road) const {
    return GetParam().cause == Cause::kProbe && road.program == kPack.program ? "/MC" : road.options;
  }
  std::string command(const Road& road, const fs::path& dir, const std::string& environment = "") const {
    return "cd " + shell_quoted(dir.string()) + " && " + environment + "IMGPC_CLOCK=virtual " +
           shell_quoted(road.program) + " " + shell_quoted(source(road)) + " " + road.target + " " + options(road);
  }

  // Runs the road in dir under the cause; the directory afterwards.
  Files run(const Road& road, const fs::path& dir, const Files& before, ProcessRun* finished,
            const std::string& environment = "") {
    if (GetParam().cause == Cause::kDiskFull) return run_on_small_disk(road, dir, before, finished);
    const std::string limit = GetParam().cause == Cause::kFileSizeLimit ? failures::file_size_limited() : "";
    failures::place(dir, before);
    *finished = shell(command(road, dir, environment + limit));
    return failures::snapshot(dir);
  }

  // The directory is a small tmpfs that only the run's own mount namespace sees.
  Files run_on_small_disk(const Road& road, const fs::path& dir, const Files& before, ProcessRun* finished) {
    const fs::path old = runs_.fresh("old"), after = runs_.fresh("after");
    failures::place(old, before);
    const std::string inside = "mount -t tmpfs -o size=" + std::to_string(failures::kDiskBytes) + " none " +
                               shell_quoted(dir.string()) + " && cp -a " + shell_quoted(old.string() + "/.") + " " +
                               shell_quoted(dir.string()) + " && (" + command(road, dir) + "); status=$?; cp -a " +
                               shell_quoted(dir.string() + "/.") + " " + shell_quoted(after.string()) +
                               "; exit $status";
    *finished = shell("unshare -rm sh -c " + shell_quoted(inside));
    return failures::snapshot(after);
  }

  // Starts the road and sends sig once its new file holds 64 KB; started gets its process id.
  int signal_midway(const Road& road, const fs::path& dir, int sig, pid_t* started = nullptr) {
    const std::string src = source(road);
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0), dup2(null, 1), dup2(null, 2);
      signal(SIGINT, SIG_DFL), signal(SIGTERM, SIG_DFL);
      setenv("IMGPC_CLOCK", "virtual", 1);
      execl(road.program, road.program, src.c_str(), road.target, road.options, static_cast<char*>(nullptr));
      _exit(127);
    }
    if (started != nullptr) *started = pid;
    int status = 0;
    for (auto start = std::chrono::steady_clock::now();
         std::chrono::steady_clock::now() - start < std::chrono::seconds(60);) {
      if (waitpid(pid, &status, WNOHANG) == pid) return status;  // ended before the signal
      std::error_code ignored;
      for (const fs::directory_entry& e : fs::directory_iterator(dir, ignored))
        if (e.path().filename().string()[0] == '.' && e.file_size(ignored) > 65536) {
          kill(pid, sig);
          waitpid(pid, &status, 0);
          return status;
        }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return status;
  }

  // SIGKILL leaves the run's new file, named with its process id, and the
  // target as it was; the target's next run removes it, leaves the file of a
  // live process (this one) alone, and writes what an undisturbed run writes.
  void killed_then_run_again(const Road& road, const Files& before) {
    const std::string at = where(road, before);
    const fs::path dir = runs_.fresh();
    failures::place(dir, before);
    pid_t killed = 0;
    const int status = signal_midway(road, dir, SIGKILL, &killed);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << at << ": status " << status;
    Files left = failures::snapshot(dir);
    const std::string leftover = failures::pending_name(road.target, killed);
    EXPECT_GT(left[leftover].size(), 65536u) << at << ": " << failures::nothing_lost(before, left, false, "", "");
    left.erase(leftover);
    EXPECT_EQ(failures::nothing_lost(before, left, false, road.target, ""), "") << at;

    Files live = before;
    live[failures::pending_name(road.target, getpid())] = "written by a live process";
    ProcessRun again;
    const Files after = run(road, dir, live, &again);
    EXPECT_EQ(again.status, 18) << at;
    EXPECT_EQ(again.output.find("ERROR"), std::string::npos) << at << ": " << again.output;
    EXPECT_EQ(failures::nothing_lost(live, after, true, road.target, clean(road)), "") << at;
  }

  // What an undisturbed run of the road writes (made once).
  const std::string& clean(const Road& road) {
    std::string& bytes = clean_[road.program];
    if (!bytes.empty()) return bytes;
    const fs::path dir = runs_.fresh("clean");
    EXPECT_EQ(shell(command(road, dir)).output.find("ERROR"), std::string::npos);
    bytes = failures::snapshot(dir)[road.target];
    return bytes;
  }

  failures::RunDirs runs_;
  std::map<std::string, std::string> clean_;
};

TEST_P(FailedRunsProcess, CostsNoFile) {
  const Case& c = GetParam();
  for (const Road* road : {&kUnpack, &kPack})
    for (const Files& before : {Files{}, failures::earlier_picture(road->target)}) {
      const std::string at = where(*road, before);
      if (c.cause == Cause::kSigkill) {
        killed_then_run_again(*road, before);
      } else if (c.cause == Cause::kSigint || c.cause == Cause::kSigterm) {
        const int sig = c.cause == Cause::kSigint ? SIGINT : SIGTERM;
        const fs::path dir = runs_.fresh();
        failures::place(dir, before);
        const int status = signal_midway(*road, dir, sig);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << at << ": status " << status;
        EXPECT_EQ(failures::nothing_lost(before, failures::snapshot(dir), false, road->target, ""), "") << at;
      } else if (c.cause == Cause::kAllocation) {
        const std::string good = clean(*road);
        int failed = 0;
        for (int n = 1; n <= 48; ++n) {
          ProcessRun finished;
          const Files after =
              run(*road, runs_.fresh(), before, &finished, "IMGPC_HEAP_FAIL_AT=" + std::to_string(n) + " ");
          const bool succeeded = finished.output.find("ERROR") == std::string::npos;
          failed += !succeeded;
          EXPECT_EQ(finished.status, 18) << at;
          EXPECT_EQ(failures::nothing_lost(before, after, succeeded, road->target, good), "")
              << at << ", allocation " << n << ": " << finished.output;
        }
        EXPECT_GT(failed, 0) << at;
      } else {
        ProcessRun finished;
        const Files after = run(*road, runs_.fresh(), before, &finished);
        EXPECT_EQ(finished.status, 18) << at;
        const std::string& says = road == &kUnpack ? c.unpack_says : c.pack_says;
        EXPECT_NE(finished.output.find(says), std::string::npos) << at << ": " << finished.output;
        EXPECT_EQ(failures::nothing_lost(before, after, false, road->target, ""), "") << at;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Causes, FailedRunsProcess, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Under the limit the temporary storage files in TMP go with the run as well.
TEST(FileSizeLimitProcess, LeavesNoTemporaryStorage) {
  struct Limited {
    const char* program;
    const char* source;
    const char* target;
    const char* options;
    const char* says;
  };
  const Limited roads[] = {
      // The GIF's storage fits under the limit, the file compressed from it does not.
      {IMGPACK_PATH, "small.gif", "OUT.CMP", "/JFIF", "ERROR -5 COMPRESSING IMAGE FILE small.gif"},
      // The decoded picture's storage cannot take its length, as when no memory is left.
      {IMGUNPACK_PATH, "good.jpg", "OUT.TGA", "/TGA8", "ERROR -1 DECOMPRESSING IMAGE FILE good.jpg"},
  };
  failures::RunDirs runs;
  const fs::path src = runs.fresh("src");
  ASSERT_TRUE(make_sources(src, false));
  ASSERT_TRUE(peers::write_ppm((src / "small.ppm").string(), noise(160, 120)));
  ASSERT_TRUE(peers::run("cd " + shell_quoted(src.string()) +
                         " && pnmquant 256 small.ppm 2>/dev/null | pamtogif "
                         "> small.gif 2>/dev/null"));
  for (const Limited& road : roads)
    for (const Files& before : {Files{}, failures::earlier_picture(road.target)}) {
      SCOPED_TRACE(std::string(road.says) + (before.empty() ? ", target absent" : ", target present"));
      const fs::path dir = runs.fresh(), tmp = runs.fresh("tmp");
      failures::place(dir, before);
      const ProcessRun finished =
          shell("cd " + shell_quoted(dir.string()) + " && TMP=" + shell_quoted(tmp.string()) +
                " IMGPC_EMS_KB=0 IMGPC_XMS_KB=0 IMGPC_CLOCK=virtual " + failures::file_size_limited() +
                shell_quoted(road.program) + " " + shell_quoted((src / road.source).string()) + " " + road.target +
                " " + road.options);
      EXPECT_EQ(finished.status, 18);
      EXPECT_NE(finished.output.find(road.says), std::string::npos) << finished.output;
      EXPECT_EQ(failures::nothing_lost(before, failures::snapshot(dir), false, road.target, ""), "");
      EXPECT_EQ(failures::nothing_lost({}, failures::snapshot(tmp), false, "", ""), "");
    }
}

}  // namespace
