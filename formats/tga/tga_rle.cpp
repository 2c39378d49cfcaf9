/*
 * Unpacks TGA run-length packets into pixels. The calls share tga_rle_state: a begin takes the
 * buffer, any number of reads may follow, and the end frees the buffer and clears the state. What
 * is left of a packet carries over to the next read, so a packet may cross the end of a row.
 */
#include "formats/tga/tga_rle.h"

#include <algorithm>
#include <cstring>

#include "core/file_io.h"
#include "platform/memory/heap.h"

TgaRleState tga_rle_state;

namespace {

constexpr uint16_t kLargestBuffer = 8192;
constexpr uint16_t kSmallestBuffer = 128;

bool refill(TgaRleState& s) {
  s.end = file_read(s.handle, s.buffer, s.size);
  s.position = 0;
  return s.end != 0;
}

// Copies count bytes from the packet stream, refilling as often as needed.
bool take(TgaRleState& s, uint8_t* destination, uint32_t count) {
  while (count > 0) {
    if (s.position >= s.end && !refill(s)) return false;
    uint32_t n = std::min<uint32_t>(count, s.end - s.position);
    std::memcpy(destination, s.buffer + s.position, n);
    s.position = static_cast<uint16_t>(s.position + n);
    destination += n;
    count -= n;
  }
  return true;
}

// The top bit marks a run and the low seven bits hold the count less one: 0x83 is one value for 4
// pixels, 0x03 is 4 separate pixels.
bool start_packet(TgaRleState& s) {
  uint8_t header;
  if (!take(s, &header, 1)) return false;
  s.run = header & 0x80;
  s.left = (header & 0x7F) + 1u;
  if (s.run && !take(s, s.value, static_cast<uint32_t>(s.bytes_per_pixel))) {
    s.left = 0;
    return false;
  }
  return true;
}

}  // namespace

bool tga_rle_read_begin(int handle, int bytes_per_pixel) {
  TgaRleState& s = tga_rle_state;
  // Drops an earlier decode; the loop below allocates only while the buffer is null.
  tga_rle_read_end();
  for (uint16_t size = kLargestBuffer; size >= kSmallestBuffer && s.buffer == nullptr; size /= 2) {
    s.buffer = static_cast<uint8_t*>(platform::heap_alloc(size));
    s.size = s.buffer ? size : 0;
  }
  if (s.buffer == nullptr) return false;
  s.handle = handle;
  // More than 4 bytes would overrun the value field.
  s.bytes_per_pixel = std::clamp(bytes_per_pixel, 1, 4);
  return true;
}

uint32_t tga_rle_read_pixels(uint8_t* destination, uint32_t pixel_count) {
  TgaRleState& s = tga_rle_state;
  if (s.buffer == nullptr) return 0;
  const auto bpp = static_cast<uint32_t>(s.bytes_per_pixel);
  uint32_t done = 0;
  while (done < pixel_count) {
    if (s.left == 0 && !start_packet(s)) break;
    uint32_t n = std::min(pixel_count - done, s.left);
    uint8_t* out = destination + done * bpp;
    if (s.run) {
      for (uint32_t i = 0; i < n; ++i) std::memcpy(out + i * bpp, s.value, bpp);
    } else if (!take(s, out, n * bpp)) {
      // Pixels of a stretch cut short are not counted, even if some of their bytes were written.
      s.left = 0;
      break;
    }
    s.left -= n;
    done += n;
  }
  return done;
}

void tga_rle_read_end() {
  platform::heap_free(tga_rle_state.buffer);
  tga_rle_state = TgaRleState{};
}
