// Worker pool: every task of a batch runs once, only after it is published,
// whoever takes it; batches follow each other with workers added between them.
#include "codec/jpeg/worker_pool.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/host/threads.h"

namespace {

struct Record {
  std::vector<std::atomic<int>> runs;
  std::atomic<uint32_t> published{0};
  std::atomic<int> early{0};
  explicit Record(size_t n) : runs(n) {}
};

void count_run(void* context, uint32_t task) {
  auto& r = *static_cast<Record*>(context);
  if (task >= r.published.load()) r.early.fetch_add(1);
  r.runs[task].fetch_add(1);
}

TEST(WorkerPool, EveryTaskRunsOnceAfterItIsPublished) {
  WorkerPool pool;
  for (unsigned workers : {0u, 1u, 3u, 7u}) {
    pool.reserve(workers);
    for (uint32_t count : {1u, 2u, 37u, WorkerPool::kMaxTasks}) {
      Record r(count);
      pool.begin(count, count_run, &r);
      for (uint32_t p = 0; p < count; p += 5) {
        r.published.store(std::min(count, p + 5));
        pool.publish(p + 5);
        if (p % 3 == 0) pool.wait(p);  // helps when no worker has taken it
      }
      pool.end();
      for (uint32_t t = 0; t < count; ++t) ASSERT_EQ(r.runs[t].load(), 1) << workers << " " << count << " " << t;
      EXPECT_EQ(r.early.load(), 0);
    }
  }
  EXPECT_EQ(pool.size(), 7u);
}

// A worker finishing the last task of a batch must not touch the batch's
// count after the caller has seen it: the caller begins the next batch at
// once, and a late write there would keep that batch from ever ending.
TEST(WorkerPool, BackToBackBatchesAllEnd) {
  WorkerPool pool;
  pool.reserve(7);
  std::atomic<bool> done{false};
  std::thread driver([&] {
    for (int batch = 0; batch < 20000; ++batch) {
      Record r(3);
      r.published.store(3);
      pool.begin(3, count_run, &r);
      pool.publish(3);
      pool.end();
    }
    done.store(true);
  });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done.load() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!done.load()) {
    ADD_FAILURE() << "a batch never ended";
    std::_Exit(1);  // the driver is stuck for good; it cannot be joined
  }
  driver.join();
}

// A worker the host will not start leaves the batches to the threads there
// are, down to the caller alone; a later reserve tries again.
TEST(WorkerPool, RefusedWorkersLeaveTheTasksToThoseThereAre) {
  struct Case {
    unsigned wanted;
    uint64_t refused;  // the start that fails
    unsigned started;
  };
  for (const Case c : {Case{3, 1, 0}, Case{7, 3, 2}, Case{7, 7, 6}}) {
    WorkerPool pool;
    platform::thread_fail_nth(c.refused);
    EXPECT_EQ(pool.reserve(c.wanted), c.started);
    platform::thread_fail_nth(0);
    EXPECT_EQ(pool.size(), c.started);
    Record r(37);
    r.published.store(37);
    pool.begin(37, count_run, &r);
    pool.publish(37);
    pool.wait(36);
    pool.end();
    for (uint32_t t = 0; t < 37; ++t) ASSERT_EQ(r.runs[t].load(), 1) << c.started << " workers, task " << t;
    EXPECT_EQ(pool.reserve(c.wanted), c.wanted);
  }
}

// A forked child has none of the workers, only their records: it asks for
// none, runs its batches alone and drops the pool without touching them.
TEST(WorkerPool, AForkedChildRunsItsBatchesAlone) {
  auto pool = std::make_unique<WorkerPool>();
  ASSERT_EQ(pool->reserve(7), 7u);
  Record r(37);
  r.published.store(37);
  // Workers at rest hold no lock of the allocator that the child would wait for.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const pid_t child = fork();
  if (child == 0) {
    const bool none = pool->reserve(7) == 0;
    pool->begin(37, count_run, &r);
    pool->publish(37);
    pool->end();
    bool once = true;
    for (const std::atomic<int>& n : r.runs) once = once && n.load() == 1;
    pool.reset();
    _exit(none && once ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(WorkerPool, ThreadsWantedComeFromTheSetting) {
  setenv("IMGPC_THREADS", "3", 1);
  EXPECT_EQ(worker_threads_wanted(), 3u);
  setenv("IMGPC_THREADS", "0", 1);
  EXPECT_EQ(worker_threads_wanted(), 1u);
  unsetenv("IMGPC_THREADS");
  EXPECT_GE(worker_threads_wanted(), 1u);
}

}  // namespace
