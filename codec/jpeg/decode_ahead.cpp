#include "codec/jpeg/decode_ahead.h"

#include <algorithm>
#include <chrono>
#include <new>

#include "core/errors.h"

namespace {

// Both sides are busy all along: a wait is for a chunk's worth of the other's work.
constexpr std::chrono::microseconds kSpin{100};
// A worker asleep between runs wakes within this.
constexpr std::chrono::milliseconds kTakeUp{20};
// Set in a count once its side has ended (decoded) or given up (released).
constexpr uint32_t kOver = 0x80000000u;

}  // namespace

void DecodeAhead::start(uint32_t mcus, uint16_t blocks, DecodeFn decode, const void* context) {
  stop();
  if (no_worker_ || pool_.reserve(1) == 0) return;
  const size_t chunk_entries = size_t{kChunkMcus} * blocks * HUFF_SPARSE_BLOCK_ENTRIES;
  if (ring_entries_ < kRing * chunk_entries) {
    ring_.reset(new (std::nothrow) SparseCoefficient[kRing * chunk_entries]);
    ring_entries_ = ring_ ? kRing * chunk_entries : 0;
    if (!ring_) return;
  }
  mcus_ = std::min(mcus, kOver - 1);
  blocks_ = blocks;
  decode_ = decode;
  context_ = context;
  chunk_entries_ = chunk_entries;
  taken_ = available_ = 0;
  reading_ = nullptr;
  decoded_.value.store(0);
  released_.value.store(0);
  failure_ = 0;
  started_.store(false);
  active_ = true;
  pool_.begin(1, &DecodeAhead::produce, this);
  pool_.publish(1);
  // A worker takes the task at once; where none does in time (every one
  // is held up), the calling thread decodes the scan as with one thread.
  const auto until = std::chrono::steady_clock::now() + kTakeUp;
  while (!started_.load()) {
    if (std::chrono::steady_clock::now() > until) {
      // Not asked again: the runs to come would wait as long.
      if (pool_.withdraw()) {
        no_worker_ = true;
        end();
      }
      return;
    }
    __builtin_ia32_pause();
  }
}

void DecodeAhead::produce(void* self, uint32_t) { static_cast<DecodeAhead*>(self)->produce(); }

void DecodeAhead::produce() {
  started_.store(true);
  uint32_t m = 0;
  CodecStatus rc = 0;
  while (m < mcus_ && rc == 0) {
    const uint32_t chunk = m / kChunkMcus;
    // The chunk's place in the ring is free once the caller has moved past it.
    const uint32_t free_from = chunk < kRing ? 0 : (chunk - kRing + 1) * kChunkMcus;
    spin_signal_await(
        released_, [free_from](uint32_t r) { return (r & kOver) != 0 || r >= free_from; }, kSpin);
    if ((released_.value.load() & kOver) != 0) break;
    SparseCoefficient* out = chunk_at(chunk);
    uint16_t done = 0;
    rc = decode_(context_, out, static_cast<uint16_t>(std::min(mcus_ - m, kChunkMcus)), &done);
    m += done;
    huff_lists_written();
    if (m < mcus_ && rc == 0) spin_signal_change(decoded_, m);
  }
  failure_ = rc;
  spin_signal_change(decoded_, m | kOver);
}

CodecStatus DecodeAhead::take(JpegBlock* blocks) {
  const uint32_t m = taken_;
  if (m % kChunkMcus == 0) {
    spin_signal_await(
        decoded_, [m](uint32_t d) { return (d & kOver) != 0 || d > m; }, kSpin);
    available_ = decoded_.value.load(std::memory_order_acquire) & ~kOver;
    if (m != 0) spin_signal_change(released_, m);
    reading_ = chunk_at(m / kChunkMcus);
  }
  // A chunk is published whole: an MCU is missing only where decoding failed.
  if (m >= available_) {
    const CodecStatus rc = failure_;
    end();
    return rc != 0 ? rc : CodecStatus(ERR_END_OF_DATA);
  }
  for (uint16_t b = 0; b < blocks_; ++b) sparse_to_block(reading_, blocks[b]);
  if (++taken_ == mcus_) end();
  return 0;
}

void DecodeAhead::end() {
  pool_.end();
  active_ = false;
}

void DecodeAhead::stop() {
  if (!active_) return;
  spin_signal_change(released_, kOver);
  end();
}
