// The menu's process tests: a scratch directory for the sessions, the peers'
// picture src.ppm in it, and the peers' and the utilities' files made there.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/programs/menu_run.h"
#include "tests/support/indexed_records.h"
#include "tests/support/peer_tools.h"
#include "tests/support/scratch_dir.h"

class MenuProcessTest : public ::testing::Test {
 protected:
  void write_source(int width, int height) {
    ASSERT_TRUE(peers::write_ppm(dir_.file("src.ppm"), peers::test_picture(width, height)));
  }
  // A shell command run in the directory, which must succeed.
  void make(const std::string& command) { ASSERT_TRUE(peers::run("cd '" + dir_.path().string() + "' && " + command)); }
  // Pillow's pixels of a file in the directory (or at a whole path).
  peers::Rgb decoded(const std::string& name) {
    peers::Rgb image;
    EXPECT_TRUE(pillow_decode(dir_.file(name), &image)) << name;
    return image;
  }
  // The file a utility makes from the arguments (made: the name it gives the
  // target, upper case), read and then removed.
  std::string utility_file(const char* program, const std::string& arguments, const std::string& made) {
    EXPECT_TRUE(peers::run("cd '" + dir_.path().string() + "' && '" + program + "' " + arguments +
                           " >/dev/null; test -f " + made));
    std::string bytes = file_bytes<std::string>(dir_.path() / made);
    std::filesystem::remove(dir_.path() / made);
    return bytes;
  }
  ScratchDir dir_;
};
