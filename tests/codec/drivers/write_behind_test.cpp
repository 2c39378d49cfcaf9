// Write-behind: the rows reach the file in the order put, and after a
// failed write no more are made and the failure is reported.
#include "codec/drivers/write_behind.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "platform/host/threads.h"
#include "tests/support/file_bytes.h"
#include "tests/support/sanitizers.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST(WriteBehind, RowsReachTheFileInOrder) {
  ScratchDir dir;
  const std::string path = dir.file("rows");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GT(fd, 0);
  std::vector<uint8_t> block(6 * 5);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i);
  // Rows one after another, then rows apart and out of memory order.
  uint8_t* together[] = {&block[0], &block[5], &block[10]};
  uint8_t* apart[] = {&block[25], &block[15]};
  WriteBehind w;
  w.start(fd, 2);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(w.put(together, 3, 5));
    ASSERT_TRUE(w.put(apart, 2, 5));
  }
  EXPECT_TRUE(w.finish());
  EXPECT_FALSE(w.running());
  ::close(fd);
  std::vector<uint8_t> want;
  for (int i = 0; i < 3; ++i) {
    want.insert(want.end(), block.begin(), block.begin() + 15);
    want.insert(want.end(), block.begin() + 25, block.end());
    want.insert(want.end(), block.begin() + 15, block.begin() + 20);
  }
  EXPECT_EQ(file_bytes(path), want);
}

TEST(WriteBehind, AFailedWriteStopsTheRest) {
  const int fd = ::open("/dev/full", O_WRONLY);
  ASSERT_GT(fd, 0);
  std::vector<uint8_t> row(100, 7);
  uint8_t* rows[] = {row.data()};
  WriteBehind w;
  w.start(fd, 2);
  // The first put is queued; a later one learns of the failure.
  bool refused = false;
  for (int i = 0; i < 1000 && !refused; ++i) refused = !w.put(rows, 1, 100);
  EXPECT_TRUE(refused);
  EXPECT_FALSE(w.finish());
  ::close(fd);
}

// Without the thread nothing runs and nothing is queued: the caller writes.
TEST(WriteBehind, NoThreadNoWriter) {
  WriteBehind w;
  platform::thread_fail_nth(1);
  EXPECT_FALSE(w.start(1, 2));
  EXPECT_FALSE(w.running());
  EXPECT_FALSE(w.failed());
  EXPECT_TRUE(w.finish());
}

// Rows whose copy finds no memory: the rows queued before are written, the
// thread ends, and the rows are the caller's, with no failure to report.
TEST(WriteBehind, RowsWithoutRoomForTheirCopyAreLeftToTheCaller) {
  if (kAddressSanitizer || kThreadSanitizer)
    GTEST_SKIP() << "the sanitizers end the process at an allocation this large";
  ScratchDir dir;
  const std::string path = dir.file("rows");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GT(fd, 0);
  std::vector<uint8_t> row(5, 9);
  uint8_t* rows[] = {row.data()};
  WriteBehind w;
  ASSERT_TRUE(w.start(fd, 2));
  ASSERT_TRUE(w.put(rows, 1, 5));
  EXPECT_FALSE(w.put(rows, 0xFFFF, 0xFFFFFFFFu));  // 256 TB: more than the address space
  EXPECT_FALSE(w.running());
  EXPECT_FALSE(w.failed());
  EXPECT_TRUE(w.finish());
  ::close(fd);
  EXPECT_EQ(file_bytes(path), row);
}

}  // namespace
