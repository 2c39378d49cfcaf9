/*
 * Checks the heap's failure switch, live counters, byte budget and the lookup from a pointer to
 * its offset in a block. These work on global state, so the fixture resets it after each test, and
 * the counts are taken relative to what was live before.
 */
#include "platform/memory/heap.h"

#include <gtest/gtest.h>

namespace {

class Heap : public ::testing::Test {
 protected:
  void TearDown() override { platform::heap_reset(); }
};

TEST_F(Heap, FailsTheNthAllocationOnlyAndCountsLiveBlocks) {
  size_t start = platform::heap_live_count();
  platform::heap_fail_nth(3);
  void* a = platform::heap_alloc(10);
  void* b = platform::heap_alloc(10);
  void* c = platform::heap_alloc(10);
  void* d = platform::heap_alloc(10);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(c, nullptr);
  EXPECT_NE(d, nullptr);
  // The refused third request must not be counted: four calls, three blocks.
  EXPECT_EQ(platform::heap_live_count(), start + 3);
  for (void* p : {a, b, c, d}) platform::heap_free(p);
  EXPECT_EQ(platform::heap_live_count(), start);
}

TEST_F(Heap, BudgetCountsLiveBytesAndFreesGiveThemBack) {
  // Adding the bytes already live leaves exactly 1000 for this test.
  platform::heap_set_budget(1000 + platform::heap_live_bytes());
  void* a = platform::heap_alloc(600);
  ASSERT_NE(a, nullptr);
  // 600 + 600 is over 1000, so this fails and 400 stay free.
  EXPECT_EQ(platform::heap_alloc(600), nullptr);
  EXPECT_EQ(platform::heap_largest_free(), 400u);
  platform::heap_free(a);
  void* b = platform::heap_alloc(1000);
  EXPECT_NE(b, nullptr);
  platform::heap_free(b);
  EXPECT_EQ(platform::heap_alloc(size_t{1} << 62), nullptr);  // no wrap-around in the budget test
}

}  // namespace

namespace {

TEST_F(Heap, PointersKnowTheirOffsetInTheirBlock) {
  auto* a = static_cast<unsigned char*>(platform::heap_alloc(100));
  auto* b = static_cast<unsigned char*>(platform::heap_alloc(70000));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(platform::heap_block_offset(a), 0u);
  EXPECT_EQ(platform::heap_block_offset(a + 99), 99u);
  EXPECT_EQ(platform::heap_block_offset(a + 100), 100u);  // the end of a row that fills the block
  // 0xFF00 is 65280, well inside the 70000 bytes, so offsets near the 64 KB mark must come back
  // whole.
  EXPECT_EQ(platform::heap_block_offset(b + 0xFF00), 0xFF00u);
  int local = 0;
  EXPECT_EQ(platform::heap_block_offset(&local), 0u);  // not a heap block
  platform::heap_free(b);
  // Once freed, the block is no longer found. The answer 0 is also that of a block's first byte,
  // so 0 alone does not tell the two apart.
  EXPECT_EQ(platform::heap_block_offset(b + 0xFF00), 0u);
  platform::heap_free(a);
}

}  // namespace
