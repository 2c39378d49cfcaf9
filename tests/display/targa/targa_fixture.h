// A stand-in PC with the TARGA board a test names (IMGPC_TARGA), the TARGA
// and TARGASET variables as the test sets them, and the driver unstarted.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/targa/targa_driver.h"
#include "platform/bus/interrupts.h"
#include "platform/machine.h"
#include "platform/targa/targa_board.h"

// Board memory of pixel (x, line), as many bytes as the board keeps.
inline std::vector<uint8_t> board_pixel(int x, int line) {
  const platform::TargaBoardState& b = platform::targa_board_state();
  auto at = b.memory.begin() + (line * platform::kTargaLinePixels + x) * b.pixel_bytes;
  return {at, at + b.pixel_bytes};
}

class TargaTest : public ::testing::Test {
 protected:
  void SetUp() override { use_board("16"); }
  void TearDown() override {
    for (const char* name : {"TARGA", "TARGASET", "IMGPC_TARGA"}) unsetenv(name);
    targa_driver_reset();
    platform::machine_start();
  }

  // A fresh machine with this board; TARGA and TARGASET unset.
  static void use_board(const std::string& setting) {
    setenv("IMGPC_TARGA", setting.c_str(), 1);
    unsetenv("TARGA");
    unsetenv("TARGASET");
    platform::machine_start();
    targa_driver_reset();
  }
  static void set_env(const char* name, const char* value) { setenv(name, value, 1); }
};
