/*
 * Packs and unpacks PCX run-length bytes. Both decoders wrap their state in a RunSource and share
 * decode, which pulls coded bytes through next_byte: the line decoder keeps its place in
 * file_read_buffer, the stream decoder in the pcx_stream_ globals with a block from the caller.
 * That state outlives a call, so pcx_rle_read_begin or pcx_stream_reset has to come before the
 * first row of a new stream.
 */
#include "formats/pcx/pcx_rle.h"

#include <algorithm>
#include <cstring>

#include "core/file_io.h"
#include "platform/memory/heap.h"

uint8_t pcx_stream_run_byte = 0;
uint16_t pcx_stream_run_left = 0;
uint16_t pcx_stream_position = 0;
uint16_t pcx_stream_filled = 0;

namespace {

// Where the coded bytes come from and where the pending run is kept.
struct RunSource {
  uint8_t* data;
  uint16_t capacity;
  // References, so that decode's progress lands in the owner's state and the next call goes on
  // from there.
  uint16_t& position;
  uint16_t& filled;
  uint8_t& run_byte;
  uint16_t& run_left;
};

bool next_byte(RunSource& s, int handle, uint8_t& out) {
  if (s.position >= s.filled) {
    s.filled = file_read(handle, s.data, s.capacity);
    s.position = 0;
    if (s.filled == 0) return false;
  }
  out = s.data[s.position++];
  return true;
}

uint16_t decode(RunSource& s, int handle, uint8_t* destination, uint16_t length) {
  uint16_t produced = std::min(s.run_left, length);
  std::memset(destination, s.run_byte, produced);
  s.run_left = static_cast<uint16_t>(s.run_left - produced);
  while (produced < length) {
    uint8_t byte;
    if (!next_byte(s, handle, byte)) break;
    if ((byte & 0xC0) != 0xC0) {
      destination[produced++] = byte;
      s.run_left = 0;
      continue;
    }
    uint8_t value;
    if (!next_byte(s, handle, value)) break;
    const uint16_t count = byte & 0x3F;
    // Example: a count byte C5h with room for 2 bytes writes 2 and leaves 3 in run_left, which the
    // next call puts out before it reads anything.
    const uint16_t now = std::min<uint16_t>(count, static_cast<uint16_t>(length - produced));
    std::memset(destination + produced, value, now);
    produced = static_cast<uint16_t>(produced + now);
    s.run_byte = value;
    s.run_left = static_cast<uint16_t>(count - now);
  }
  return produced;
}

}  // namespace

bool pcx_rle_read_begin() {
  ReadBuffer& b = file_read_buffer;
  b.run_left = 0;
  b.position = 0;
  b.filled = 0;
  b.capacity = 0;
  b.data = nullptr;
  // Halves from 16384 down to 1, so false means that not even one byte could be had.
  for (uint16_t size = PCX_READ_BUFFER_BYTES; size > 0; size /= 2) {
    b.data = static_cast<uint8_t*>(platform::heap_alloc(size));
    if (b.data != nullptr) {
      b.capacity = size;
      return true;
    }
  }
  return false;
}

int pcx_rle_read_end() {
  ReadBuffer& b = file_read_buffer;
  platform::heap_free(b.data);
  b.data = nullptr;
  b.capacity = 0;
  return 1;
}

uint16_t pcx_rle_decode_line(uint8_t* destination, int handle, uint16_t length) {
  ReadBuffer& b = file_read_buffer;
  std::memset(destination, 0, length);
  if (b.data == nullptr) return 0;
  RunSource s{b.data, b.capacity, b.position, b.filled, b.run_byte, b.run_left};
  return decode(s, handle, destination, length);
}

uint16_t pcx_rle_decode_stream(int handle, uint8_t* destination, uint16_t length, uint8_t* block, uint16_t block_size) {
  // The read position is global but the block is the caller's, so a stream must go on with the
  // same block, its contents kept.
  RunSource s{block, block_size, pcx_stream_position, pcx_stream_filled, pcx_stream_run_byte, pcx_stream_run_left};
  return decode(s, handle, destination, length);
}

void pcx_stream_reset() {
  pcx_stream_run_byte = 0;
  pcx_stream_run_left = 0;
  pcx_stream_position = 0;
  pcx_stream_filled = 0;
}

uint16_t pcx_rle_put_run(uint8_t value, uint16_t count, uint8_t* destination) {
  if (count == 0) return 0;
  // A lone byte from C0h up would read as a count, so C5h goes out as C1h C5h. count may be at
  // most 63: 64 would give C0h, a run of none.
  if (count > 1 || value >= 0xC0) {
    destination[0] = static_cast<uint8_t>(0xC0 | count);
    destination[1] = value;
    return 2;
  }
  destination[0] = value;
  return 1;
}

uint16_t pcx_rle_encode_line(const uint8_t* source, uint8_t* destination, uint16_t length) {
  const uint32_t n = length + (length & 1u);
  uint32_t out = 0;
  for (uint32_t i = 0; i < n;) {
    // The count has 6 bits, so 100 equal bytes become runs of 63 and 37.
    uint16_t run = 1;
    while (i + run < n && run < 63 && source[i + run] == source[i]) ++run;
    out += pcx_rle_put_run(source[i], run, destination + out);
    i += run;
  }
  return static_cast<uint16_t>(out);
}
