// Decoding ahead: the caller takes every MCU in scan order, across the
// ring's turns, and a failure at the MCU that met it; without a worker the
// run does not start and the scan is left to the caller.
#include "codec/jpeg/decode_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "core/errors.h"
#include "platform/host/threads.h"

namespace {

constexpr uint16_t kBlocks = 2;
constexpr uint32_t kMcus = 600;  // more than the ring holds at once

// A scan whose every block decodes to one coefficient, its DC: the MCU's
// number times two, plus the block's.
struct Scan {
  uint32_t fails_at;          // the MCU whose decoding fails; kMcus or more: none
  mutable uint32_t next = 0;  // decoded so far, by the worker alone
};

CodecStatus decode(const void* context, SparseCoefficient*& out, uint16_t count, uint16_t* decoded) {
  const Scan& s = *static_cast<const Scan*>(context);
  for (*decoded = 0; *decoded < count; ++*decoded, ++s.next) {
    if (s.next == s.fails_at) return ERR_READ;
    for (uint16_t b = 0; b < kBlocks; ++b, out += 2) {
      out[0] = {1, 0};
      out[1] = {0, static_cast<int16_t>(s.next * kBlocks + b)};
    }
  }
  return 0;
}

// The MCUs taken before the run ended, each checked.
uint32_t take_all(DecodeAhead& ahead, CodecStatus* last) {
  std::array<JpegBlock, kBlocks> blocks{};
  uint32_t m = 0;
  for (; ahead.active(); ++m) {
    *last = ahead.take(blocks.data());
    if (*last != 0) break;
    for (uint16_t b = 0; b < kBlocks; ++b) EXPECT_EQ(blocks[b][0], static_cast<int16_t>(m * kBlocks + b)) << m;
  }
  return m;
}

TEST(DecodeAhead, TheCallerTakesEveryMcuInOrderAndTheFailureWhereItCame) {
  WorkerPool pool;
  DecodeAhead ahead(pool);
  for (uint32_t fails_at : {kMcus, 0u, 37u, 530u}) {
    SCOPED_TRACE(fails_at);
    Scan scan{fails_at};
    ahead.start(kMcus, kBlocks, decode, &scan);
    ASSERT_TRUE(ahead.active());
    CodecStatus last = 0;
    EXPECT_EQ(take_all(ahead, &last), std::min(kMcus, fails_at));
    EXPECT_EQ(last, fails_at < kMcus ? CodecStatus(ERR_READ) : CodecStatus(0));
    EXPECT_FALSE(ahead.active());
  }
  // Stopped midway: the worker gives up what is not taken.
  Scan scan{kMcus};
  ahead.start(kMcus, kBlocks, decode, &scan);
  std::array<JpegBlock, kBlocks> blocks{};
  for (int m = 0; m < 100; ++m) ASSERT_EQ(ahead.take(blocks.data()), 0);
  ahead.stop();
  EXPECT_FALSE(ahead.active());
}

TEST(DecodeAhead, WithoutAWorkerNothingStarts) {
  WorkerPool pool;
  DecodeAhead ahead(pool);
  Scan scan{kMcus};
  platform::thread_fail_nth(1);
  ahead.start(kMcus, kBlocks, decode, &scan);
  platform::thread_fail_nth(0);
  EXPECT_FALSE(ahead.active());
  EXPECT_EQ(scan.next, 0u);  // nothing taken from the scan: it is the caller's
  // The next run tries again.
  ahead.start(kMcus, kBlocks, decode, &scan);
  CodecStatus last = 0;
  EXPECT_EQ(take_all(ahead, &last), kMcus);
}

}  // namespace
