// A far-heap block that frees itself: work buffers are released on every way out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/memory/heap.h"

namespace platform {

class HeapBuffer {
 public:
  HeapBuffer() = default;
  // Empty (null) when the heap refuses; the caller tests with ok().
  explicit HeapBuffer(size_t bytes) : data_(static_cast<uint8_t*>(heap_alloc(bytes))), size_(data_ ? bytes : 0) {}
  HeapBuffer(HeapBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  HeapBuffer& operator=(HeapBuffer&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    return *this;
  }
  HeapBuffer(const HeapBuffer&) = delete;
  HeapBuffer& operator=(const HeapBuffer&) = delete;
  ~HeapBuffer() { heap_free(data_); }

  bool ok() const { return data_ != nullptr; }
  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  void zero() {
    if (data_) std::memset(data_, 0, size_);
  }
  // Hands the block to the caller, who frees it with heap_free.
  uint8_t* release() {
    size_ = 0;
    return std::exchange(data_, nullptr);
  }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace platform
