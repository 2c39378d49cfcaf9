/*
 * Checks reading through the shared buffer, plain file calls and the Esc check. file_buffer_begin
 * takes as large a buffer as the heap gives, and file_read_buffered then serves reads from it,
 * refilling as needed or going straight to the file when there is none. Buffer and abort switch
 * are global, so each fixture resets them after its tests.
 */
#include "core/file_io.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory/heap.h"
#include "platform/screen/keyboard.h"
#include "tests/support/scratch_dir.h"

namespace {

std::string pattern(size_t n) {
  std::string s(n, '\0');
  // The i / 251 term keeps 256-byte blocks from being equal: byte 0 is 0 and byte 256 is 1. Data
  // served from the wrong place therefore shows.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + i / 251);
  return s;
}

class BufferedRead : public ::testing::Test {
 protected:
  void TearDown() override {
    file_io_reset();
    platform::heap_reset();
    // Runs also for a test that opened no file, with handle_ still -1.
    file_close(handle_);
  }
  int open_file(const std::string& bytes) {
    handle_ = file_open(dir_.write("data.bin", bytes), FILE_READ_ONLY, FILE_PERM_READ);
    return handle_;
  }
  ScratchDir dir_;
  int handle_ = -1;
};

TEST_F(BufferedRead, DeliversWholeRowsAcrossRefillsThenEndsShort) {
  const std::string data = pattern(10000);
  ASSERT_GT(open_file(data), 0);
  // Sizes go in steps of 1024, and 2048 would not fit in 1536. Each 3000-byte row is then larger
  // than the buffer and needs several refills.
  platform::heap_set_budget(1024 + 512);  // the buffer settles on 1 KB
  ASSERT_TRUE(file_buffer_begin());
  EXPECT_EQ(file_read_buffer.capacity, 1024);
  std::string got;
  std::vector<char> row(3000);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(file_read_buffered(handle_, row.data(), 3000), 3000);
    got.append(row.data(), 3000);
  }
  EXPECT_EQ(file_read_buffered(handle_, row.data(), 3000), 1000);
  got.append(row.data(), 1000);
  EXPECT_EQ(file_read_buffered(handle_, row.data(), 3000), 0);
  EXPECT_EQ(got, data);
}

TEST_F(BufferedRead, SmallReadsMatchTheFileAndExactEndRefills) {
  const std::string data = pattern(70000);
  ASSERT_GT(open_file(data), 0);
  ASSERT_TRUE(file_buffer_begin());
  EXPECT_EQ(file_read_buffer.capacity, 61440);
  std::string got;
  // Seven does not divide 61440: after 8777 pieces one byte is left, so the next piece is put
  // together across a refill.
  char piece[7];
  uint16_t n;
  while ((n = file_read_buffered(handle_, piece, sizeof piece)) != 0) got.append(piece, n);
  EXPECT_EQ(got, data);
}

TEST_F(BufferedRead, AskingExactlyForWhatIsLeftRefillsInTheSameCall) {
  const std::string data = pattern(3000);
  ASSERT_GT(open_file(data), 0);
  platform::heap_set_budget(2048 + 1000);
  ASSERT_TRUE(file_buffer_begin());
  ASSERT_EQ(file_read_buffer.capacity, 2048);
  std::vector<char> out(2048);
  ASSERT_EQ(file_read_buffered(handle_, out.data(), 100), 100);
  // 100 + 1948 empties the 2048-byte buffer exactly. The next fill happens before the call returns
  // and finds the last 3000 - 2048 = 952 bytes.
  ASSERT_EQ(file_read_buffered(handle_, out.data(), 1948), 1948);
  EXPECT_EQ(file_read_buffer.filled, 952);
  EXPECT_EQ(file_read_buffer.position, 0);
}

TEST_F(BufferedRead, BufferStepsDownUnderMemoryPressure) {
  struct Case {
    size_t budget;
    uint16_t capacity;
  };
  // A budget of 0 means no limit. 61439 is one byte short of the largest size, so the buffer drops
  // by one step to 59 * 1024 = 60416; below 1024 there is no buffer.
  for (Case c : {Case{0, 61440}, Case{61439, 60416}, Case{5000, 4096}, Case{1024, 1024}, Case{1023, 0}}) {
    size_t live = platform::heap_live_count();
    platform::heap_set_budget(c.budget);
    EXPECT_EQ(file_buffer_begin(), c.capacity ? 1 : 0) << c.budget;
    EXPECT_EQ(file_read_buffer.capacity, c.capacity) << c.budget;
    // Called after a failed begin too, and must leave the heap count as it was.
    file_buffer_end();
    EXPECT_EQ(platform::heap_live_count(), live);
  }
}

TEST_F(BufferedRead, WithoutABufferReadsGoStraightToTheFile) {
  ASSERT_GT(open_file(pattern(5000)), 0);
  platform::heap_set_budget(100);
  ASSERT_FALSE(file_buffer_begin());
  std::vector<char> out(40000);
  EXPECT_EQ(file_read_buffered(handle_, out.data(), 40000), 5000);
  EXPECT_EQ(file_read_buffered(handle_, out.data(), 10), 0);
}

TEST(FileIo, LargeReadsAndWritesSplitAt32768) {
  ScratchDir dir;
  const std::string data = pattern(50000);
  int out = file_open(dir.file("big.bin"), FILE_CREATE_WRITE, FILE_PERM_WRITE);
  ASSERT_GT(out, 0);
  // 50000 bytes take two transfers, 32768 and 17232, yet the caller sees one total.
  EXPECT_EQ(file_write(out, data.data(), 50000), 50000);
  file_close(out);
  // The other case of the name must find the same file.
  int in = file_open(dir.file("BIG.BIN"), FILE_READ_ONLY, FILE_PERM_READ);
  ASSERT_GT(in, 0);
  EXPECT_EQ(file_length(in), 50000);
  std::string back(60000, '\0');
  EXPECT_EQ(file_read(in, back.data(), 40000), 40000);
  // Only 10000 bytes are left, and a short count is not an error.
  EXPECT_EQ(file_read(in, back.data() + 40000, 20000), 10000);
  back.resize(50000);
  EXPECT_EQ(back, data);
  EXPECT_EQ(file_seek(in, -10, FILE_SEEK_END), 49990);
  EXPECT_EQ(file_seek(in, 5, FILE_SEEK_CURRENT), 49995);
  file_close(in);
  EXPECT_EQ(file_open(dir.file("missing.bin"), FILE_READ_ONLY, FILE_PERM_READ), -1);
}

class AbortCheck : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::keyboard_reset();
    file_io_reset();
  }
};

TEST_F(AbortCheck, OffLeavesKeysWaiting) {
  platform::keyboard_set_script("a{Esc}");
  EXPECT_FALSE(abort_check());
  EXPECT_EQ(platform::bios_key_peek(), uint16_t{'a'});
}

// While enabled, the check uses up waiting keys: a, b and Esc go in the first call, c in the
// second, which finds no Esc.
TEST_F(AbortCheck, OnSwallowsKeysUpToTheFirstEsc) {
  platform::keyboard_set_script("ab{Esc}c");
  EXPECT_EQ(abort_enable(1), 1);
  EXPECT_TRUE(abort_check());
  EXPECT_EQ(platform::bios_key_peek(), uint16_t{'c'});
  EXPECT_FALSE(abort_check());
  EXPECT_FALSE(platform::bios_key_peek());
}

}  // namespace
