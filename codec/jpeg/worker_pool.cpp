#include "codec/jpeg/worker_pool.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <new>

#include "platform/host/settings.h"
#include "platform/host/threads.h"

namespace {

// Waits within a batch are short (a few microseconds of another thread's
// work), and between the batches of a run the caller writes a band out:
// spin for about as long before sleeping.
constexpr std::chrono::microseconds kWithinBatch{50}, kBetweenBatches{2000};

unsigned processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}

}  // namespace

unsigned worker_threads_wanted() {
  const int64_t n = platform::setting_number("THREADS", processors());
  return static_cast<unsigned>(std::clamp<int64_t>(n, 1, 64));
}

WorkerPool::~WorkerPool() {
  if (platform::thread_in_forked_child()) {
    // Only the workers' records came along with the fork, naming threads
    // that are not there to join: each becomes the record of no thread.
    for (std::thread& t : threads_) new (&t) std::thread();
    return;
  }
  stop_.store(true);
  spin_signal_change(batch_, batch_.value.load() + 1);
  for (std::thread& t : threads_) t.join();
}

unsigned WorkerPool::reserve(unsigned workers) {
  if (platform::thread_in_forked_child()) return 0;  // the workers stayed with the parent
  try {
    threads_.reserve(workers);  // a started thread always finds its place
  } catch (const std::bad_alloc&) { return size(); }
  // Between batches: a new worker waits for the next one.
  while (threads_.size() < workers) {
    std::thread t;
    if (!platform::thread_start(t, [this, seen = batch_.value.load()] { work(seen); })) break;
    threads_.push_back(std::move(t));
  }
  return size();
}

uint32_t WorkerPool::claim(uint32_t batch) {
  uint64_t c = claims_.load();
  for (;;) {
    const auto task = static_cast<uint32_t>(c);
    if (c >> 32 != batch || task >= count_) return kBatchOver;
    if (task >= published_.value.load()) return kNoTask;
    if (claims_.compare_exchange_weak(c, c + 1)) return task;
  }
}

void WorkerPool::work(uint32_t seen) {
  for (;;) {
    spin_signal_await(
        batch_, [seen](uint32_t b) { return b != seen; }, kBetweenBatches);
    seen = batch_.value.load();
    if (stop_.load()) return;
    for (;;) {
      const uint32_t published = published_.value.load();
      const uint32_t task = claim(seen);
      if (task == kBatchOver) break;
      if (task == kNoTask) {
        spin_signal_await(
            published_, [published](uint32_t p) { return p != published; }, kWithinBatch);
        continue;
      }
      run(task);
    }
  }
}

void WorkerPool::run(uint32_t task) {
  task_(context_, task);
  finish(task);
}

void WorkerPool::finish(uint32_t task) {
  spin_signal_change(done_[task], 1);
  // Only a wake-up after the last task, never a second store: once the count
  // is reached the caller may end the batch and begin the next one, whose
  // count a late store would overwrite.
  if (finished_.value.fetch_add(1) + 1 == count_ && finished_.sleepers.load() != 0) spin_signal_wake(finished_.value);
}

void WorkerPool::begin(uint32_t count, WorkerTask task, void* context) {
  task_ = task;
  context_ = context;
  count_.store(std::min(count, kMaxTasks));
  published_.value.store(0);
  finished_.value.store(0);
  const uint32_t batch = batch_.value.load() + 1;
  claims_.store(uint64_t{batch} << 32);
  spin_signal_change(batch_, batch);
}

void WorkerPool::publish(uint32_t count) { spin_signal_change(published_, std::min(count, count_.load())); }

bool WorkerPool::help() {
  const uint32_t task = claim(batch_.value.load());
  if (task == kNoTask || task == kBatchOver) return false;
  run(task);
  return true;
}

bool WorkerPool::withdraw() {
  bool any = false;
  for (uint32_t task = claim(batch_.value.load()); task != kNoTask && task != kBatchOver;
       task = claim(batch_.value.load())) {
    finish(task);
    any = true;
  }
  return any;
}

void WorkerPool::wait(uint32_t task) {
  while (done_[task].value.load() == 0)
    if (!help())
      spin_signal_await(
          done_[task], [](uint32_t d) { return d != 0; }, kWithinBatch);
}

void WorkerPool::end() {
  publish(count_);
  while (help()) {}
  spin_signal_await(
      finished_, [this](uint32_t f) { return f == count_; }, kWithinBatch);
  for (uint32_t i = 0; i < count_; ++i) done_[i].value.store(0);
}

WorkerPool& worker_pool() {
  static WorkerPool pool;
  return pool;
}
