// Entropy decoding ahead of the caller: a worker thread Huffman-decodes the
// MCUs of a scan, in scan order, into a ring of chunks of coefficient lists,
// while the calling thread transforms and writes out the ones before. Only
// the lists cross between the threads, the smallest form of the data. The
// worker makes the very calls the caller would have made, in the same order,
// and stops at the first failure, which the caller meets at the same MCU.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "codec/jpeg/huffman_decoder.h"
#include "codec/jpeg/spin_signal.h"
#include "codec/jpeg/worker_pool.h"

class DecodeAhead {
 public:
  // Decodes up to `count` MCUs' blocks as lists at `out`, moving it past
  // them; *decoded counts the MCUs done before a failure.
  using DecodeFn = CodecStatus (*)(const void* context, SparseCoefficient*& out, uint16_t count, uint16_t* decoded);

  explicit DecodeAhead(WorkerPool& pool) : pool_(pool) {}
  DecodeAhead(const DecodeAhead&) = delete;
  DecodeAhead& operator=(const DecodeAhead&) = delete;
  ~DecodeAhead() { stop(); }

  // Starts decoding `mcus` MCUs of `blocks` blocks on a worker; decode and
  // context must stay valid until the run ends. Without a worker that
  // takes the run up, or memory for the ring, nothing starts: the caller
  // decodes as with one thread.
  void start(uint32_t mcus, uint16_t blocks, DecodeFn decode, const void* context);
  bool active() const { return active_; }
  // The next MCU's blocks, or the failure that decoding it met. The run ends
  // after its last MCU and at a failure.
  CodecStatus take(JpegBlock* blocks);
  // Abandons what is not taken and waits for the worker.
  void stop();

 private:
  static void produce(void* self, uint32_t);
  void produce();
  SparseCoefficient* chunk_at(uint32_t chunk) { return ring_.get() + size_t{chunk % kRing} * chunk_entries_; }
  void end();

  static constexpr uint32_t kChunkMcus = 16;
  static constexpr uint32_t kRing = 32;

  WorkerPool& pool_;
  bool active_ = false;
  bool no_worker_ = false;  // a worker once failed to take a run up
  uint32_t mcus_ = 0;
  uint16_t blocks_ = 0;
  DecodeFn decode_ = nullptr;
  const void* context_ = nullptr;
  size_t chunk_entries_ = 0;
  // Room for every list at its longest; only what the lists take is touched.
  std::unique_ptr<SparseCoefficient[]> ring_;
  size_t ring_entries_ = 0;
  std::atomic<bool> started_{false};
  // The caller's side, on a line of its own: it changes at every MCU.
  alignas(64) uint32_t taken_ = 0;
  uint32_t available_ = 0;  // MCUs published when last looked
  const SparseCoefficient* reading_ = nullptr;
  // The worker's side: MCUs decoded and published, and whether it has ended.
  alignas(64) SpinSignal decoded_;
  CodecStatus failure_ = 0;
  // MCUs the caller is done with, whose chunks may be written again.
  alignas(64) SpinSignal released_;
};
