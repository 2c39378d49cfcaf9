// Shared test set-up for the codec: a started machine, clean program-wide state, a leak check,
// and memory-backed read and write callbacks.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "codec/codec.h"
#include "platform/memory/heap.h"
#include "tests/support/started_machine.h"

// Compressed bytes written through the sink land in `written`; the sink's
// buffers hold `capacity` bytes so that tests can split data across windows.
struct MemoryOutput {
  static inline std::vector<uint8_t> written;
  static inline std::vector<uint8_t> buffer;
  static inline uint16_t capacity = 64;
  static inline int calls = 0;
  static inline std::vector<int32_t> positions;
  static inline size_t seek_to = 0;

  static void start(uint16_t cap) {
    written.clear();
    positions.clear();
    buffer.assign(cap, 0xEE);
    capacity = cap;
    calls = 0;
    seek_to = 0;
  }
  static CodecStatus write(uint8_t** data, int32_t position, uint16_t* length, uint16_t) {
    ++calls;
    positions.push_back(position);
    // -1 writes where the last write or seek left off, as a file does.
    if (position != -1) seek_to = static_cast<size_t>(position);
    if (*length > 0) {
      if (written.size() < seek_to + *length) written.resize(seek_to + *length);
      std::memcpy(written.data() + seek_to, *data, *length);
      seek_to += *length;
    }
    std::fill(buffer.begin(), buffer.end(), 0xEE);
    *data = buffer.data();
    *length = capacity;
    return 0;
  }
};

// Delivers `data` in pieces of at most `piece` bytes.
struct MemoryInput {
  static inline std::vector<uint8_t> data;
  static inline std::vector<uint8_t> buffer;
  static inline size_t next = 0;
  static inline uint16_t piece = 64;
  static inline std::vector<std::pair<int32_t, uint16_t>> requests;

  static void start(std::vector<uint8_t> bytes, uint16_t piece_size) {
    data = std::move(bytes);
    next = 0;
    piece = piece_size;
    requests.clear();
  }
  static CodecStatus read(uint8_t** out, int32_t position, uint16_t* length, uint16_t* flag) {
    requests.emplace_back(position, *length);
    *flag = 0;
    if (position != -1) next = static_cast<size_t>(position);
    const size_t n = std::min<size_t>({*length, piece, next < data.size() ? data.size() - next : 0});
    buffer.assign(data.begin() + static_cast<long>(next), data.begin() + static_cast<long>(next + n));
    next += n;
    *out = buffer.data();
    *length = static_cast<uint16_t>(n);
    return 0;
  }
};

class CodecFixture : public StartedMachine {
 protected:
  void SetUp() override {
    StartedMachine::SetUp();
    codec_reset();
    live_before_ = platform::heap_live_count();
  }
  void TearDown() override {
    coding_tables_release();
    jpeg_free_tile_arrays();
    platform::heap_reset();
    EXPECT_EQ(platform::heap_live_count(), live_before_) << "codec blocks leaked";
    codec_reset();
  }

 private:
  size_t live_before_ = 0;
};
