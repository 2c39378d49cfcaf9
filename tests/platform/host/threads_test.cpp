// Thread starts: the failure switch refuses exactly the Nth, and a child
// forked after a start refuses every one.
#include "platform/host/threads.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

namespace {

bool start_and_join() {
  std::atomic<bool> ran{false};
  std::thread t;
  if (!platform::thread_start(t, [&ran] { ran.store(true); })) return false;
  t.join();
  return ran.load();
}

TEST(Threads, TheSwitchRefusesTheNthStartOnly) {
  platform::thread_fail_nth(2);
  EXPECT_TRUE(start_and_join());
  EXPECT_FALSE(start_and_join());
  EXPECT_TRUE(start_and_join());
  platform::thread_fail_nth(0);
}

TEST(Threads, AForkedChildStartsNone) {
  ASSERT_TRUE(start_and_join());
  const pid_t child = fork();
  if (child == 0) _exit(start_and_join() ? 1 : 0);
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(start_and_join());
}

}  // namespace
