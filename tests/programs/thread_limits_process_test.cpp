// IMGPACK and IMGUNPACK as processes that get fewer threads than they ask
// for: a thread start refused at each point of a run, and a limit on the
// address space that leaves no room for the threads' stacks. Each run writes
// what a run on one thread writes, and leaves no other file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/failure_causes.h"
#include "tests/support/peer_tools.h"
#include "tests/support/process_run.h"
#include "tests/support/sanitizers.h"

namespace {

namespace fs = std::filesystem;

struct Road {
  const char* name;
  const char* program;
  const char* source;
  const char* target;
  const char* options;
};

// The compressor's workers; the decompressor's worker decoding ahead and its TGA writer.
const Road kRoads[] = {
    {"IMGPACK", IMGPACK_PATH, "../src/in.tga", "OUT.CMP", "/KP"},
    {"IMGUNPACK", IMGUNPACK_PATH, "../src/in.jpg", "OUT.TGA", "/TGA24"},
};

class ThreadLimitsProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path src = runs_.root() / "src";
    fs::create_directory(src);
    ASSERT_TRUE(peers::write_ppm((src / "in.ppm").string(), peers::test_picture(640, 480)));
    ASSERT_TRUE(peers::run("cd " + shell_quoted(src.string()) +
                           " && cjpeg -quality 90 in.ppm > in.jpg && /usr/bin/python3 -c \"from PIL import Image;"
                           " Image.open('in.ppm').save('in.tga')\""));
  }

  // Runs the road in a fresh directory, the shell's set-up first; what the
  // directory holds afterwards.
  failures::Files run(const Road& road, const std::string& setup, ProcessRun* finished) {
    const fs::path dir = runs_.fresh();
    const std::string command = "cd " + shell_quoted(dir.string()) + " && " + setup + " IMGPC_CLOCK=virtual " +
                                shell_quoted(road.program) + " " + road.source + " " + road.target + " " + road.options;
    *finished = run_process("sh -c " + shell_quoted(command) + " </dev/null 2>&1");
    return failures::snapshot(dir);
  }

  // What the road writes on one thread.
  std::string one_thread(const Road& road) {
    ProcessRun finished;
    failures::Files after = run(road, "IMGPC_THREADS=1", &finished);
    EXPECT_EQ(finished.status, 18) << finished.output;
    return after[road.target];
  }

  void expect_as_one_thread(const Road& road, const std::string& setup, const std::string& clean) {
    ProcessRun finished;
    const failures::Files after = run(road, setup, &finished);
    EXPECT_EQ(finished.status, 18) << road.name << ", " << setup << ": " << finished.output;
    EXPECT_EQ(finished.output.find("ERROR"), std::string::npos)
        << road.name << ", " << setup << ": " << finished.output;
    EXPECT_EQ(failures::nothing_lost({}, after, true, road.target, clean), "") << road.name << ", " << setup;
  }

  failures::RunDirs runs_;
};

// IMGPACK starts seven workers, IMGUNPACK two threads: each start refused in turn.
TEST_F(ThreadLimitsProcess, EachRefusedThreadStartGivesTheBytesOfOneThread) {
  for (const Road& road : kRoads) {
    const std::string clean = one_thread(road);
    ASSERT_FALSE(clean.empty()) << road.name;
    for (int n = 1; n <= 8; ++n)
      expect_as_one_thread(road, "IMGPC_THREADS=8 IMGPC_THREAD_FAIL_AT=" + std::to_string(n), clean);
  }
}

// Limits that leave room for no thread's stack of 8 MB, for one, or for a few.
TEST_F(ThreadLimitsProcess, UnderAnAddressSpaceLimitTheBytesOfOneThread) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer does not run under a limit on the address space";
  for (const Road& road : kRoads) {
    const std::string clean = one_thread(road);
    ASSERT_FALSE(clean.empty()) << road.name;
    for (int kb : {12000, 20000, 30000, 45000})
      expect_as_one_thread(road, "ulimit -s 8192 && ulimit -v " + std::to_string(kb) + " && IMGPC_THREADS=8", clean);
  }
}

// A limit that leaves no room for the stand-in PC's own device memories,
// which IMGPACK's memory probe starts: the program says so and writes nothing.
TEST_F(ThreadLimitsProcess, WithoutRoomForTheMachineTheProgramSaysSo) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer does not run under a limit on the address space";
  for (const Road& road : {kRoads[0]}) {
    ProcessRun finished;
    const failures::Files after = run(road, "ulimit -v 6000 &&", &finished);
    EXPECT_EQ(finished.status, 120) << road.name << ": " << finished.output;
    EXPECT_NE(finished.output.find("stand-in PC: not enough memory for its devices"), std::string::npos)
        << road.name << ": " << finished.output;
    EXPECT_TRUE(after.empty()) << road.name;
  }
}

}  // namespace
