/*
 * Checks the heap's failure switch, live counters and byte budget; the settings are global, so the
 * fixture resets them after each test.
 */
#include "platform/heap.h"

#include <gtest/gtest.h>

namespace {

class Heap : public ::testing::Test {
 protected:
  void TearDown() override { platform::heap_reset(); }
};

TEST_F(Heap, FailsTheNthAllocationOnlyAndCountsLiveBlocks) {
  // Counts are compared with this start, as other blocks may be live already.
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
  EXPECT_EQ(platform::heap_live_count(), start + 3);
  // c is null here, so freeing null must leave the count alone.
  for (void* p : {a, b, c, d}) platform::heap_free(p);
  EXPECT_EQ(platform::heap_live_count(), start);
}

TEST_F(Heap, BudgetCountsLiveBytesAndFreesGiveThemBack) {
  platform::heap_set_budget(1000 + platform::heap_live_bytes());
  void* a = platform::heap_alloc(600);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(platform::heap_alloc(600), nullptr);
  // 1000 less the 600 still held; the refused request took nothing.
  EXPECT_EQ(platform::heap_largest_free(), 400u);
  platform::heap_free(a);
  void* b = platform::heap_alloc(1000);
  EXPECT_NE(b, nullptr);
  platform::heap_free(b);
  EXPECT_EQ(platform::heap_alloc(size_t{1} << 62), nullptr);  // no wrap-around in the budget test
}

}  // namespace
