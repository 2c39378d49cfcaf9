// A stand-in PC with the video adapter a test names, and int 10h in one call.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <string>

#include "platform/bus/interrupts.h"
#include "platform/machine.h"

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override { use_machine("vga"); }
  void TearDown() override {
    unsetenv("IMGPC_VIDEO");
    unsetenv("IMGPC_VIDEO_KB");
    platform::machine_start();
  }

  static void use_machine(const std::string& name, const std::string& kb = "") {
    setenv("IMGPC_VIDEO", name.c_str(), 1);
    if (kb.empty()) unsetenv("IMGPC_VIDEO_KB");
    else setenv("IMGPC_VIDEO_KB", kb.c_str(), 1);
    platform::machine_start();
  }

  static platform::Registers int10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    return platform::interrupt_call_with(0x10, ax, bx, cx, dx);
  }
};
