/*
 * Checks the memory budget, the strip buffers and the read and write callbacks of a codec run. The
 * callbacks take no handle or mode as arguments: a test first sets handles, read size and KORV
 * switches in the global codec_driver, and calls codec_alloc_io_buffer before the first transfer.
 * Allocation results are checked through the returned counts and through the number of live heap
 * blocks. Files are real scratch files, so the bytes on disk can be compared with what went
 * through a callback.
 */
#include "codec/drivers/codec_driver_state.h"

#include <gtest/gtest.h>

#include "codec/containers/korv_format.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "tests/codec/codec_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

std::string temp_path(const std::string& name) { return process_scratch_file("codec_" + name); }

class DriverState : public CodecFixture {
 protected:
  // The I/O buffer is freed and the handles are closed before the base teardown, which therefore
  // runs with nothing of this class left open.
  void TearDown() override {
    codec_free_io_buffer();
    for (int h : handles_) file_close(h);
    CodecFixture::TearDown();
  }
  // Writes the bytes to a scratch file and reopens it for reading. The handle is recorded in
  // handles_, so the test must not close it itself.
  int open_read(const std::vector<uint8_t>& bytes, const std::string& name) {
    const std::string path = temp_path(name);
    write_file_bytes(path, bytes);
    const int h = file_open(path, FILE_READ_ONLY, FILE_PERM_READ);
    handles_.push_back(h);
    return h;
  }
  // Reads the whole stream through the callback in requests of `piece` bytes.
  std::vector<uint8_t> read_all(uint16_t piece) {
    std::vector<uint8_t> out;
    for (;;) {
      uint8_t* buffer = nullptr;
      // Length goes in as the request and comes back as the count delivered, so it is set anew
      // each round. Flag starts at a nonzero value so that the check for 0 proves the callback
      // wrote it.
      uint16_t length = piece, flag = 7;
      EXPECT_EQ(codec_read_callback(&buffer, -1, &length, &flag), 0);
      EXPECT_EQ(flag, 0);
      if (length == 0) return out;
      out.insert(out.end(), buffer, buffer + length);
    }
  }
  std::vector<int> handles_;
};

TEST_F(DriverState, MemoryBudgetAndIoBuffers) {
  platform::heap_set_budget(600 * 1024);
  uint32_t budget = 0;
  ASSERT_EQ(codec_memory_budget(&budget), 0);
  // This is less than the heap minus the 16384 bytes held back in the 21K case below, which would
  // be 584K.
  EXPECT_EQ(budget, 495u * 1024);
  // A quarter of the budget is 126720 bytes, too much for a 16-bit length, so the size stops at
  // 65535, or at 65504 (2047 x 32) with false. A budget of 40000 is under the limit and gives
  // exactly 10000.
  EXPECT_EQ(codec_io_buffer_size(budget, true), 65535);
  EXPECT_EQ(codec_io_buffer_size(budget, false), 65504);
  EXPECT_EQ(codec_io_buffer_size(40000, true), 10000);
  // Taking 16384 from 19K leaves 3072 bytes, which is refused; 21K leaves 5120, which is enough.
  platform::heap_set_budget(19 * 1024);
  EXPECT_EQ(codec_memory_budget(&budget), ERR_NO_MEMORY);
  platform::heap_set_budget(21 * 1024);
  ASSERT_EQ(codec_memory_budget(&budget), 0);
  EXPECT_EQ(budget, 21u * 1024 - 16384);
  // With the screen as target the budget is a fixed 4 MB, whatever the heap holds.
  codec_driver.target = CODEC_TARGET_SCREEN;
  platform::heap_set_budget(1024);
  ASSERT_EQ(codec_memory_budget(&budget), 0);
  EXPECT_EQ(budget, 4194304u);
}

TEST_F(DriverState, StripBuffersInBlocksOrOneRowEach) {
  CodecParams p;
  codec_default_params(&p);
  p.strip_width = 10000;  // 30000-byte rows: two to a block, so one row each
  p.strip_height = 20;
  uint8_t** table = nullptr;
  uint32_t memory = 600000;
  uint16_t blocks = 0, per_block = 0;
  const size_t live = platform::heap_live_count();
  ASSERT_EQ(codec_alloc_strips(&table, &p, &memory, 24, &blocks, &per_block), 0);
  EXPECT_TRUE(codec_driver.row_alloc);
  // In one-row mode the counts still describe groups of 8: 20 rows make 3 groups, the last one
  // partly filled. The heap holds one block for the table and one for each of the 20 rows.
  EXPECT_EQ(per_block, 8);
  EXPECT_EQ(blocks, 3);
  EXPECT_EQ(platform::heap_live_count(), live + 1 + 20);
  for (int r = 0; r < 20; ++r) std::memset(table[r], r, 30000);
  codec_free_strips(table, p.strip_height, blocks, per_block);
  EXPECT_EQ(platform::heap_live_count(), live);

  p.strip_width = 100;
  p.strip_height = 500;
  memory = 40000;  // 133 rows of 300 bytes a block
  ASSERT_EQ(codec_alloc_strips(&table, &p, &memory, 24, &blocks, &per_block), 0);
  EXPECT_FALSE(codec_driver.row_alloc);
  EXPECT_EQ(per_block, 133);
  // 500 rows at 133 to a block fill 3 blocks and part of a fourth.
  EXPECT_EQ(blocks, 4);
  EXPECT_EQ(table[1] - table[0], 300);
  EXPECT_EQ(platform::heap_live_count(), live + 1 + 4);
  codec_free_strips(table, p.strip_height, blocks, per_block);

  codec_driver.bmp_bits = 24;  // BMP rows: (width + 1) x 3, low two bits cleared
  p.strip_width = 5;
  ASSERT_EQ(codec_alloc_strips(&table, &p, &memory, 24, &blocks, &per_block), 0);
  // (5 + 1) x 3 is 18, and clearing the low two bits gives 16, which still holds the 15 bytes of
  // pixels.
  EXPECT_EQ(table[1] - table[0], 16);
  codec_free_strips(table, p.strip_height, blocks, per_block);
  EXPECT_EQ(platform::heap_live_count(), live);
}

TEST_F(DriverState, StripBufferRefusals) {
  CodecParams p;
  codec_default_params(&p);
  p.strip_width = 21761;  // 65283 bytes a row at 24 bits
  p.strip_height = 4;
  uint8_t** table = nullptr;
  uint32_t memory = 600000;
  uint16_t blocks = 0, per_block = 0;
  EXPECT_EQ(codec_alloc_strips(&table, &p, &memory, 24, &blocks, &per_block), ERR_OUT_OF_RANGE);
  p.strip_width = 65535;  // 262140 bytes at 32 bits: no 16-bit wrap
  EXPECT_EQ(codec_alloc_strips(&table, &p, &memory, 32, &blocks, &per_block), ERR_OUT_OF_RANGE);
  p.strip_width = 10000;
  p.strip_height = 20;
  // Fails the first to the sixth allocation in turn. The call must report it and leave the table
  // null, so the caller has nothing to free.
  for (uint64_t n = 1; n <= 6; ++n) {
    for (int bits : {24, 8}) {
      platform::heap_fail_nth(n);
      EXPECT_EQ(codec_alloc_strips(&table, &p, &memory, static_cast<uint16_t>(bits), &blocks, &per_block),
                ERR_NO_MEMORY);
      platform::heap_fail_nth(0);
      EXPECT_EQ(table, nullptr);
    }
  }
  codec_driver.target = CODEC_TARGET_SCREEN;
  const size_t live = platform::heap_live_count();
  ASSERT_EQ(codec_alloc_strips(&table, &p, &memory, 24, &blocks, &per_block), 0);
  // The caller's memory figure is replaced by the screen's fixed budget.
  EXPECT_EQ(memory, 4194304u);
  EXPECT_EQ(platform::heap_live_count(), live + 1);  // the table alone: the screen supplies the rows
  codec_free_strips(table, p.strip_height, blocks, per_block);
}

TEST_F(DriverState, ReadCallbackDropsOnlyTheFinalEndMarker) {
  std::vector<uint8_t> jfif(100, 0x11);
  jfif[48] = 0xFF;  // a marker pair at the end of a piece is kept
  jfif[49] = 0xD9;
  jfif[98] = 0xFF;
  jfif[99] = 0xD9;
  ASSERT_EQ(codec_alloc_io_buffer(64), 0);
  codec_driver.in_handle = static_cast<int16_t>(open_read(jfif, "end.jpg"));
  // Pieces of 50 bytes put the first FF D9 pair at the very end of piece one and the second at the
  // end of the file. Only the latter is dropped, leaving 98 bytes.
  codec_driver.read_size = 50;
  const std::vector<uint8_t> got = read_all(64);
  ASSERT_EQ(got.size(), 98u);
  EXPECT_EQ(got[49], 0xD9);
  // A read size beyond the buffer is cut to the buffer.
  codec_driver.read_size = 1000;
  // Offset -1 reads on from the current position, which the previous pass left at the end of the
  // file.
  ASSERT_EQ(file_seek(codec_driver.in_handle, 0, FILE_SEEK_START), 0);
  EXPECT_EQ(read_all(64).size(), 98u);

  std::vector<uint8_t> scan = {1, 2, 3, 0xFF, 0xD9};
  std::vector<uint8_t> stored(24 + scan.size(), 0);  // the header is no part of the stream
  std::copy(scan.begin(), scan.end(), stored.begin() + 24);
  korv_transform_bytes(stored.data() + 24, static_cast<uint16_t>(scan.size()));
  codec_driver.in_handle = static_cast<int16_t>(open_read(stored, "scan.korv"));
  codec_driver.korv_input = true;
  codec_driver.read_size = 0;
  codec_driver.stream_start = 24;
  uint8_t* buffer = nullptr;
  uint16_t length = 5, flag = 0;
  ASSERT_EQ(codec_read_callback(&buffer, 0, &length, &flag), 0);
  // The transform is undone on reading, and a KORV stream keeps its closing FF D9.
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + length), scan);
  length = 5;
  // Offsets count from stream_start, so 3 means file byte 27. Two bytes remain there, and length
  // reports the short count.
  ASSERT_EQ(codec_read_callback(&buffer, 3, &length, &flag), 0);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(buffer[0], 0xFF);
  length = 5;
  // Of the negative offsets, -1 means "read on"; -7 is an error.
  EXPECT_EQ(codec_read_callback(&buffer, -7, &length, &flag), ERR_READ);
}

TEST_F(DriverState, WriteCallbackWritesTheGivenBufferAndReportsFailures) {
  const std::string path = temp_path("out.bin");
  codec_driver.out_handle = static_cast<int16_t>(file_open(path, FILE_CREATE_WRITE, FILE_PERM_WRITE));
  handles_.push_back(codec_driver.out_handle);
  ASSERT_EQ(codec_alloc_io_buffer(32), 0);
  std::vector<uint8_t> mine = {10, 20, 30, 40};
  uint8_t* buffer = mine.data();
  uint16_t length = 4;
  ASSERT_EQ(codec_write_callback(&buffer, -1, &length, 0), 0);
  // After a write the callback hands back the driver's own buffer and its full size for the next
  // fill, so buffer and length must be set again before each call below.
  EXPECT_EQ(buffer, codec_driver.io_buffer);
  EXPECT_EQ(length, 32);
  codec_driver.korv_output = true;
  buffer = mine.data();
  length = 2;
  // Overwrites file bytes 1 and 2 with the transformed 10 and 20; bytes 0 and 3 keep their plain
  // values from the first write.
  ASSERT_EQ(codec_write_callback(&buffer, 1, &length, 0), 0);
  buffer = mine.data();
  length = 1;
  EXPECT_EQ(codec_write_callback(&buffer, -9, &length, 0), ERR_WRITE);
  file_close(codec_driver.out_handle);
  // The handle was closed by hand, so it is forgotten here to keep TearDown from closing it twice.
  handles_.clear();
  const std::vector<uint8_t> expected = {10, static_cast<uint8_t>(10 ^ KORV_TRANSFORM_KEY),
                                         static_cast<uint8_t>(20 ^ KORV_TRANSFORM_KEY), 40};
  EXPECT_EQ(file_bytes(path), expected);
  buffer = mine.data();
  length = 2;
  EXPECT_EQ(codec_write_callback(&buffer, -1, &length, 0), ERR_WRITE);  // the handle is closed
}

TEST_F(DriverState, WriteBlockWritesSizeTimesCount) {
  const std::string path = temp_path("rows.bin");
  const int h = file_open(path, FILE_CREATE_WRITE, FILE_PERM_WRITE);
  std::vector<uint8_t> rows(3 * 30000, 0x42);
  // The total of 90000 does not fit in 16 bits, so the byte count must be computed and returned in
  // a wider type.
  EXPECT_EQ(codec_write_block(nullptr, rows.data(), 30000, 3, h), 90000u);
  file_close(h);
  EXPECT_EQ(file_bytes(path).size(), 90000u);
}

}  // namespace
