// A clean stand-in PC for storage tests: EMS and XMS managers of a known
// size, a private TMP directory, and a leak check on the far heap.
#pragma once
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/ems_xms.h"
#include "formats/compress_source.h"
#include "platform/memory/ems_manager.h"
#include "platform/memory/heap.h"
#include "platform/bus/interrupts.h"
#include "platform/machine.h"
#include "platform/memory/xms_manager.h"

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::machine_start();
    ems_xms_reset();
    // The compressor's source record may still alias a record an earlier test
    // released; fixtures that release it at their end must find only their own.
    compress_source_reset();
    platform::heap_reset();
    platform::ems_manager_set_size_kb(2048);
    platform::ems_manager_set_version(0x40);
    platform::xms_manager_set_size_kb(4096);
    char pattern[] = "/tmp/imgpc_storage_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    tmp_dir_ = pattern;
    setenv("TMP", tmp_dir_.c_str(), 1);
    live_at_start_ = platform::heap_live_count();
  }

  void TearDown() override {
    platform::heap_reset();
    EXPECT_EQ(platform::heap_live_count(), live_at_start_) << "far-heap blocks leaked";
    EXPECT_TRUE(temp_files().empty()) << "temporary files left behind";
    platform::machine_start();
    ems_xms_reset();
    for (const std::string& name : temp_files()) unlink((tmp_dir_ + "/" + name).c_str());
    rmdir(tmp_dir_.c_str());
    unsetenv("TMP");
  }

  std::vector<std::string> temp_files() const {
    std::vector<std::string> names;
    if (DIR* d = opendir(tmp_dir_.c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') names.push_back(e->d_name);
      closedir(d);
    }
    return names;
  }

  std::string tmp_dir_;
  size_t live_at_start_ = 0;
};

// Distinct bytes for every row and column, varied by seed.
inline std::vector<uint8_t> row_pattern(int row, size_t bytes, int seed) {
  std::vector<uint8_t> v(bytes);
  for (size_t i = 0; i < bytes; ++i) v[i] = static_cast<uint8_t>(row * 37 + i * 11 + seed * 101 + (i >> 8));
  return v;
}
