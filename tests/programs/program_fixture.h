// Runs a utility's main routine in the test process on a started machine:
// console captured, the clock virtual, no keys, and the working directory put
// back afterwards.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "platform/screen/clock.h"
#include "platform/screen/console.h"
#include "platform/dos/dos_directory.h"
#include "platform/screen/keyboard.h"
#include "programs/utilities/utilities_reset.h"
#include "tests/support/started_machine.h"

struct ProgramRun {
  int status;
  std::string output;
};

class ProgramTest : public StartedMachine {
 protected:
  using MainRoutine = int (*)(int, const char* const*);

  void SetUp() override {
    StartedMachine::SetUp();
    working_directory_ = std::filesystem::current_path();
    platform::clock_set_virtual(true);
    platform::keyboard_set_script("");
  }
  void TearDown() override {
    std::filesystem::current_path(working_directory_);
    utilities_reset();
    file_io_reset();
    platform::dos_directory_reset();
    platform::keyboard_reset();
    platform::clock_set_virtual(false);
  }

  // The program's name is its first argument.
  static ProgramRun run(MainRoutine main_routine, const std::string& program,
                        const std::vector<std::string>& arguments) {
    std::vector<const char*> argv = {program.c_str()};
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    platform::console_capture_begin();
    int status = main_routine(static_cast<int>(argv.size() - 1), argv.data());
    return {status, platform::console_capture_end()};
  }

  // The smallest files identification takes for each kind.
  static std::string grey_tga() {
    std::string h(18 + 4, '\0');
    h[2] = 3, h[12] = 2, h[14] = 2, h[16] = 8;  // uncompressed grey, 2 by 2, 8 bits
    return h;
  }
  static std::string jfif_file() {
    return std::string("\xFF\xD8\xFF\xC0\x00\x0B\x08\x00\x10\x00\x10\x01", 12) + std::string(8, '\0');
  }
  static std::string korv_file() { return "KORV" + std::string(28, '\0'); }

  // A 1-bit PCX header, 8 by 8 pixels.
  static std::string one_bit_pcx() {
    std::string h(128, '\0');
    h[0] = 10, h[1] = 5, h[2] = 1, h[3] = 1, h[8] = 7, h[10] = 7, h[65] = 1;
    return h;
  }

 private:
  std::filesystem::path working_directory_;
};
