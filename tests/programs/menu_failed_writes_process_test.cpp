// IMGMENU's writing items as a process under a file-size limit, with SIGXFSZ
// at the default a user's shell leaves: each item tells its write error and
// the session goes on; the earlier files stay byte for byte, no new file is
// left beside them, and what a killed run left of a target goes when an item
// writes that target.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/programs/menu_fixture.h"
#include "tests/support/failure_causes.h"

namespace {

using failures::Files;

class MenuFailedWrites : public MenuProcessTest {
 protected:
  void SetUp() override {
    // Noise, which no writer squeezes under the limit.
    ASSERT_TRUE(peers::write_ppm(dir_.file("pic.ppm"), {320, 240, failures::noise(size_t{3} * 320 * 240, 5)}));
    ASSERT_TRUE(peers::write_ppm(dir_.file("small.ppm"), {100, 100, failures::noise(size_t{3} * 100 * 100, 6)}));
    ASSERT_TRUE(
        make("ppmtotga -rgb pic.ppm > pic.tga && ppmtotga -rgb small.ppm > small.tga && cjpeg pic.ppm > pic.jpg"));
  }
};

TEST_F(MenuFailedWrites, UnderAFileSizeLimitEachItemTellsItsWriteError) {
  const int gone = failures::gone_process();
  const std::string stale = failures::pending_name("out.tga", gone), live = failures::pending_name("out.cmp", getpid());
  Files before = failures::earlier_picture("out.tga");
  before["out.cmp"] = "an earlier compressed file";
  before[stale] = "left by a killed run";
  before[live] = "written by a live process";
  failures::place(dir_.path(), before);
  const Files sources = failures::snapshot(dir_.path());

  const std::string keys = menu_answers({"1", "small.tga"}) + kMenuNextKey + menu_answers({"2", "out.tga", "32"}) +
                           kMenuNextKey + menu_answers({"34", "pic.tga", "out.cmp", "1", "75"}) + kMenuNextKey +
                           menu_answers({"35", "pic.jpg", "out.tga", "2"}) + kMenuNextKey + kMenuExit;
  const MenuRun run = run_menu(dir_, keys, failures::file_size_limited());
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(run.shows("small.tga loaded to the BitMap."));
  for (const char* says : {"Error: -5 saving BitMap to TGA. Press any key to continue.",
                           "Error: -5 compressing pic.tga. Press any key to continue.",
                           "Error: -5 Decompressing to TGA. Press any key to continue."})
    EXPECT_TRUE(run.shows(says)) << says;
  EXPECT_EQ(run.bells(), 3u);

  Files after = failures::snapshot(dir_.path());
  after.erase(run.frames.filename().string());
  Files expected = sources;
  expected.erase(stale);
  EXPECT_EQ(failures::nothing_lost(expected, after, false, "", ""), "");
}

}  // namespace
