// Rows for an output file written on a thread of their own while the caller
// decodes the next band: each batch of rows is copied into the next free
// slot of a ring, and the thread writes the slots in order, with the writes
// the caller would have made itself. After a write fails no more are made.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class WriteBehind {
 public:
  WriteBehind() = default;
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;
  ~WriteBehind() { static_cast<void>(finish()); }

  // Writes to the open file handle through a ring of `slots` slots, on a
  // thread of its own: false, and nothing running, when the host gives none.
  bool start(int handle, uint32_t slots);
  bool running() const { return thread_.joinable(); }
  // Queues count rows of row_bytes: one write of them all when they lie one
  // after another, else a write a row. False when they are not queued: once
  // a write has failed, and where no memory holds their copy; the thread
  // has then ended after the writes queued before, and the rows are the
  // caller's to write unless failed() says a write failed.
  bool put(uint8_t* const* rows, uint16_t count, uint32_t row_bytes);
  bool failed();
  // Waits for the queued writes and ends the thread: false if one failed.
  bool finish();

 private:
  struct Slot {
    std::vector<uint8_t> bytes;
    uint32_t row_bytes = 0;
    uint16_t count = 0;
    bool whole = false;
  };
  void work();
  bool write(const Slot& s) const;

  int handle_ = 0;
  std::vector<Slot> slots_;
  uint64_t queued_ = 0, written_ = 0;  // slots put, and slots the thread is done with
  bool stop_ = false, failed_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
};
