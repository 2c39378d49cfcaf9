/*
 * Runs a ring of row buffers between the decoding thread, which fills a slot in put, and one
 * writer thread, which empties the slots in order in work. The counters queued_ and written_ tell
 * which slots are free; while the thread runs they are shared under mutex_ with stop_ and failed_,
 * and one condition variable wakes both sides. start comes before put, and finish ends the run.
 */
#include "codec/drivers/write_behind.h"

#include <cstring>
#include <new>

#include "codec/drivers/codec_driver_state.h"
#include "platform/host/threads.h"

bool WriteBehind::start(int handle, uint32_t slots) {
  handle_ = handle;
  queued_ = written_ = 0;
  stop_ = failed_ = false;
  try {
    slots_.assign(slots < 1 ? 1 : slots, Slot{});
  } catch (const std::bad_alloc&) { return false; }
  if (platform::thread_start(thread_, [this] { work(); })) return true;
  slots_.clear();
  return false;
}

bool WriteBehind::put(uint8_t* const* rows, uint16_t count, uint32_t row_bytes) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return failed_ || queued_ - written_ < slots_.size(); });
  if (failed_) return false;
  Slot& s = slots_[queued_ % slots_.size()];
  lock.unlock();
  // The thread does not touch a free slot.
  try {
    s.bytes.resize(size_t{row_bytes} * count);
  } catch (const std::bad_alloc&) {
    // finish takes mutex_ itself, so the lock must be dropped by now. It lets the queue drain
    // first, so rows the caller then writes itself land after the queued ones.
    static_cast<void>(finish());  // failed() tells whether a queued write failed
    return false;
  }
  s.row_bytes = row_bytes;
  s.count = count;
  s.whole = true;
  for (uint16_t i = 0; i < count; ++i) {
    std::memcpy(s.bytes.data() + size_t{i} * row_bytes, rows[i], row_bytes);
    if (i > 0 && rows[i] != rows[i - 1] + row_bytes) s.whole = false;
  }
  lock.lock();
  // The slot counts only once it is filled, so the writer never sees half a batch.
  ++queued_;
  changed_.notify_all();
  return true;
}

bool WriteBehind::write(const Slot& s) const {
  const auto size = static_cast<uint16_t>(s.row_bytes);
  if (s.whole) return codec_write_block(nullptr, s.bytes.data(), size, s.count, handle_) == s.bytes.size();
  for (uint16_t i = 0; i < s.count; ++i)
    if (codec_write_block(nullptr, s.bytes.data() + size_t{i} * s.row_bytes, size, 1, handle_) != s.row_bytes)
      return false;
  return true;
}

void WriteBehind::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stop_ || written_ < queued_; });
    // stop_ alone does not end the thread: slots already put are dealt with first.
    if (written_ == queued_) return;
    if (failed_) {
      written_ = queued_;  // after a failed write none is made
      changed_.notify_all();
      continue;
    }
    const Slot& s = slots_[written_ % slots_.size()];
    // The slot stays taken until written_ moves, so it can be read without the lock while put
    // fills another.
    lock.unlock();
    const bool ok = write(s);
    lock.lock();
    ++written_;
    failed_ = !ok;
    changed_.notify_all();
  }
}

bool WriteBehind::failed() {
  std::lock_guard lock(mutex_);
  return failed_;
}

bool WriteBehind::finish() {
  if (!thread_.joinable()) return !failed_;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    changed_.notify_all();
  }
  thread_.join();
  slots_.clear();
  slots_.shrink_to_fit();
  return !failed_;
}
