// Tests that read or write files on the default machine: it is built afresh
// from the settings first, as each program's main builds it.
#pragma once
#include <gtest/gtest.h>

#include "core/ems_xms.h"
#include "platform/machine.h"

class StartedMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::machine_start();
    ems_xms_reset();
  }
};
