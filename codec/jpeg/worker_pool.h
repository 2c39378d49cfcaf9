// Worker threads for the band coders: a batch of numbered tasks that the
// workers and the calling thread take in order. A task runs only once the
// caller has published it (its input is ready), and the caller can wait for
// any one task, running unclaimed ones meanwhile, so that a worker the system
// does not schedule holds up no more than the task it has begun. The threads
// are started when first needed and kept for later runs; where the host
// refuses one, the batches run on those there are, down to the caller alone.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "codec/jpeg/spin_signal.h"

using WorkerTask = void (*)(void* context, uint32_t task);

// The threads the band coders may use, the calling one included:
// IMGPC_THREADS, else the processors this process may run on.
unsigned worker_threads_wanted();

class WorkerPool {
 public:
  static constexpr uint32_t kMaxTasks = 256;

  WorkerPool() = default;
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool();

  // Tries for at least this many workers besides the calling thread, and
  // stops at the first the host refuses: how many there are now (none in a
  // forked child, where the workers did not come along).
  unsigned reserve(unsigned workers);
  unsigned size() const { return static_cast<unsigned>(threads_.size()); }

  // One batch at a time, driven by one thread; count <= kMaxTasks.
  void begin(uint32_t count, WorkerTask task, void* context);
  void publish(uint32_t count);  // tasks below count may run
  bool help();                   // runs one published task, if one is left
  bool withdraw();               // ends the published tasks not yet taken, unrun: any?
  void wait(uint32_t task);      // until the task is finished, helping meanwhile
  void end();                    // every task finished

 private:
  void work(uint32_t seen);
  // Claims the next published task of batch `batch`: the task, or
  // kNoTask when none is published yet, kBatchOver when all are claimed.
  uint32_t claim(uint32_t batch);
  void run(uint32_t task);
  void finish(uint32_t task);

  static constexpr uint32_t kNoTask = 0xFFFFFFFF, kBatchOver = 0xFFFFFFFE;

  std::vector<std::thread> threads_;
  alignas(64) SpinSignal batch_;  // the signals the threads poll, a line each
  std::atomic<bool> stop_{false};
  WorkerTask task_ = nullptr;
  void* context_ = nullptr;
  std::atomic<uint32_t> count_{0};
  // The batch (high 32 bits) and its next unclaimed task: claims of a batch
  // that has ended fail.
  alignas(64) std::atomic<uint64_t> claims_{0};
  alignas(64) SpinSignal published_;
  alignas(64) SpinSignal finished_;
  alignas(64) std::array<SpinSignal, kMaxTasks> done_{};
};

// The one pool of the program.
WorkerPool& worker_pool();
