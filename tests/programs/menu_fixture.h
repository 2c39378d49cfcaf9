// The menu's process tests: a scratch directory for the sessions, the peers'
// picture src.ppm in it, and the peers' and the utilities' files made there.
// Each helper that can fail returns its failure for the test to assert on.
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
  // A shell command run in the directory; true when it succeeded.
  bool make(const std::string& command) { return peers::run("cd '" + dir_.path().string() + "' && " + command); }
  // Pillow's pixels of a file in the directory (or at a whole path).
  ::testing::AssertionResult decode(const std::string& name, peers::Rgb* image) {
    if (pillow_decode(dir_.file(name), image)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "Pillow cannot read " << name;
  }
  // Whether Pillow decodes a file as the picture.
  ::testing::AssertionResult decodes_as(const std::string& name, const peers::Rgb& want) {
    peers::Rgb image;
    if (::testing::AssertionResult decoded = decode(name, &image); !decoded) return decoded;
    if (same_picture(image, want)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << " decodes as another " << image.width << " x " << image.height
                                         << " picture (" << want.width << " x " << want.height << " wanted)";
  }
  // The file a utility makes from the arguments (made: the name it gives the
  // target, upper case), read into bytes and then removed.
  ::testing::AssertionResult utility_file(const char* program, const std::string& arguments, const std::string& made,
                                          std::string* bytes) {
    if (!peers::run("cd '" + dir_.path().string() + "' && '" + program + "' " + arguments + " >/dev/null; test -f " +
                    made))
      return ::testing::AssertionFailure() << program << " made no " << made;
    *bytes = file_bytes<std::string>(dir_.path() / made);
    std::filesystem::remove(dir_.path() / made);
    return ::testing::AssertionSuccess();
  }
  ScratchDir dir_;
};
