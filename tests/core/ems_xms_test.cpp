/*
 * Stores and fetches picture rows in expanded and extended memory on the emulated machine. A row
 * is addressed by handle, column, row number and bytes per line, and the tests place rows where
 * that arithmetic is delicate: page boundaries, odd offsets, offsets above 32K and the end of a
 * block. Success looks different on the two sides: EMS line calls return 0, XMS line calls return
 * the number of bytes moved.
 */
#include "core/ems_xms.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/errors.h"
#include "machine_fixture.h"
#include "platform/bus/address_space.h"
#include "platform/machine.h"

namespace {

class EmsXms : public MachineTest {};

// Reads a logical page back through the page frame, without the fetch call, so a store and a fetch
// that share the same mistake cannot hide it. The page is mapped at the start of the frame,
// replacing what was mapped there.
std::vector<uint8_t> logical_page_bytes(uint16_t handle, uint16_t page, uint16_t at, uint32_t count) {
  EXPECT_EQ(storage_ems_map(handle, 0, page), 0);
  std::vector<uint8_t> out(count);
  platform::address_copy_out(platform::kEmsFrameSegment, at, out.data(), count);
  return out;
}

}  // namespace

TEST_F(EmsXms, EmsRowAcrossAPageBoundaryIsSplitBetweenLogicalPages) {
  uint16_t handle = 0;
  ASSERT_EQ(storage_ems_allocate(handle, 2), 0);
  std::vector<uint8_t> row = row_pattern(16, 1000, 1);
  // The row starts at 16 * 1000 = 16000. A page has 16384 bytes, so 384 go to page 0 and the other
  // 616 to page 1.
  ASSERT_EQ(storage_ems_store_line(row.data(), handle, 0, 16, 1000, 1000), 0);
  EXPECT_EQ(logical_page_bytes(handle, 0, 16000, 384), std::vector<uint8_t>(row.begin(), row.begin() + 384));
  EXPECT_EQ(logical_page_bytes(handle, 1, 0, 616), std::vector<uint8_t>(row.begin() + 384, row.end()));
  std::vector<uint8_t> back(1000);
  ASSERT_EQ(storage_ems_fetch_line(back.data(), handle, 0, 16, 1000, 1000), 0);
  EXPECT_EQ(back, row);
  EXPECT_EQ(storage_ems_free(handle), 0);
}

TEST_F(EmsXms, EmsRowLongerThanAPageLoopsPageByPage) {
  uint16_t handle = 0;
  ASSERT_EQ(storage_ems_allocate(handle, 4), 0);
  std::vector<uint8_t> row = row_pattern(1, 40000, 2);
  ASSERT_EQ(storage_ems_store_line(row.data(), handle, 100, 0, 40000, 40100), 0);
  // Page 2 starts at 32768, and the row began at column 100, so its first byte is row byte 32668.
  EXPECT_EQ(logical_page_bytes(handle, 2, 0, 16), std::vector<uint8_t>(row.begin() + 32668, row.begin() + 32684));
  std::vector<uint8_t> back(40000);
  ASSERT_EQ(storage_ems_fetch_line(back.data(), handle, 100, 0, 40000, 40100), 0);
  EXPECT_EQ(back, row);
  // Past the handle's last page the manager refuses, and the status says so.
  EXPECT_EQ(storage_ems_fetch_line(back.data(), handle, 0, 3, 20000, 16384), 1);
  EXPECT_NE(ems_state.status, 0);
  EXPECT_EQ(storage_ems_free(handle), EMS_OK);
}

TEST_F(EmsXms, EmsAbsentOrTooOldCountsAsNoExpandedMemory) {
  struct Case {
    uint32_t kb;
    uint8_t version;
    int expected;
  };
  // The version is held as two hex digits: 3.0 is refused and 3.2 is accepted. Too old and absent
  // give the same code, 2.
  for (Case c : {Case{0, 0x40, 2}, Case{256, 0x30, 2}, Case{256, 0x32, 0}, Case{256, 0x40, 0}}) {
    // Machine and module state are both reset, so that a case does not meet what the previous one
    // left behind.
    platform::machine_start();
    ems_xms_reset();
    platform::ems_manager_set_size_kb(c.kb);
    platform::ems_manager_set_version(c.version);
    EXPECT_EQ(storage_ems_check(), c.expected) << c.kb << " " << int{c.version};
    uint16_t handle = 0, segment = 0;
    EXPECT_EQ(storage_ems_allocate(handle, 1), c.expected);
    EXPECT_EQ(storage_ems_frame(segment), c.expected);
    if (c.expected == 0) { EXPECT_EQ(storage_ems_free(handle), 0); }
  }
}

TEST_F(EmsXms, XmsWithoutDriver) {
  platform::xms_manager_set_size_kb(0);
  // The starting value 77 shows that a failed allocation still writes the handle, as 0.
  uint16_t handle = 77;
  EXPECT_EQ(storage_xms_allocate(handle, 4), 1);
  EXPECT_EQ(handle, 0);
  EXPECT_EQ(storage_xms_free(1), 1);
  uint8_t byte = 0;
  EXPECT_EQ(storage_xms_fetch_line(&byte, 1, 0, 0, 1, 4), ERR_NO_STORAGE);
}

TEST_F(EmsXms, XmsOddLengthsTouchOnlyTheBytesAsked) {
  uint16_t handle = 0;
  ASSERT_EQ(storage_xms_allocate(handle, 1), 0);
  ASSERT_NE(handle, 0);
  // A known background makes stray writes visible.
  std::vector<uint8_t> fill(1024, 0xEE);
  ASSERT_EQ(storage_xms_store_line(fill.data(), handle, 0, 0, 1024, 1024), 1024);
  // XMS moves take even lengths only, so 101 bytes need special handling at one end. Column 0
  // starts at the even offset 400, column 3 at the odd offset 603.
  for (uint32_t column : {0u, 3u}) {
    std::vector<uint8_t> row = row_pattern(0, 101, static_cast<int>(column));
    uint32_t r = 2 + column / 3;
    ASSERT_EQ(storage_xms_store_line(row.data(), handle, column, r, 101, 200), 101);
    std::vector<uint8_t> back(102, 0x5A);  // guard byte at 101
    ASSERT_EQ(storage_xms_fetch_line(back.data(), handle, column, r, 101, 200), 101);
    EXPECT_EQ(back[101], 0x5A) << "fetch wrote past the length";
    back.resize(101);
    EXPECT_EQ(back, row);
    uint8_t before = 0, after = 0;
    ASSERT_EQ(storage_xms_fetch_line(&after, handle, column + 101, r, 1, 200), 1);
    EXPECT_EQ(after, 0xEE) << "store touched the byte after the row";
    // At column 0 the unsigned column - 1 would wrap.
    if (column > 0) {
      ASSERT_EQ(storage_xms_fetch_line(&before, handle, column - 1, r, 1, 200), 1);
      EXPECT_EQ(before, 0xEE);
    }
  }
  // The last byte of the block goes through its pair, inside the block.
  uint8_t last = 0x42;
  EXPECT_EQ(storage_xms_store_line(&last, handle, 1023, 0, 1, 1024), 1);
  uint8_t got = 0;
  EXPECT_EQ(storage_xms_fetch_line(&got, handle, 1023, 0, 1, 1024), 1);
  EXPECT_EQ(got, 0x42);
  EXPECT_EQ(storage_xms_fetch_line(&got, handle, 0, 1, 2, 1024), ERR_READ);  // outside the block
  EXPECT_EQ(storage_xms_free(handle), 0);
  // A stale handle gives -1, whereas a missing driver gives 1.
  EXPECT_EQ(storage_xms_free(handle), -1);
}

TEST_F(EmsXms, XmsOffsetsBeyond32KAreUnsigned) {
  uint16_t handle = 0;
  ASSERT_EQ(storage_xms_allocate(handle, 64), 0);
  // Row 100 of 400-byte rows starts at 40000, past a signed 16-bit product.
  std::vector<uint8_t> row = row_pattern(100, 400, 3);
  ASSERT_EQ(storage_xms_store_line(row.data(), handle, 0, 100, 400, 400), 400);
  std::vector<uint8_t> low(400);
  // 1 * 40000 is the same offset as 100 * 400.
  ASSERT_EQ(storage_xms_fetch_line(low.data(), handle, 0, 1, 400, 40000), 400);
  EXPECT_EQ(low, row);  // the same bytes, addressed as row 1 of 40000-byte rows
  EXPECT_EQ(storage_xms_free(handle), XMS_OK);
}
