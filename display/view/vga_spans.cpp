/*
 * Moves runs of bytes between a caller's buffer and one screen line, in either direction, by one
 * shared path per screen kind. The constness of the buffer pointer selects the transfer overload,
 * and so the direction. A span is first clipped to its line; on a banked screen it then becomes a
 * linear address and is split where the bank window ends.
 */
#include "display/view/vga_spans.h"

#include <algorithm>

#include "core/errors.h"
#include "display/svga/svga_bank.h"
#include "platform/bus/address_space.h"

namespace {

// The part of a span inside its line: a start left of the line skips its
// first bytes, an end past the line is cut.
struct Clipped {
  int skip;    // bytes of the buffer before the first shown
  int offset;  // in the line
  int count;
};

// Offset -3 with count 10 on a 320-byte line gives skip 3, offset 0, count 7. A span wholly
// outside the line leaves a count of zero or less, which the caller must test before moving bytes.
Clipped clip(int offset, int count, int line_bytes) {
  Clipped c{0, offset, count};
  if (c.offset < 0) {
    c.skip = -c.offset;
    c.count -= c.skip;
    c.offset = 0;
  }
  c.count = std::min(c.count, line_bytes - c.offset);
  return c;
}

// A span's bytes go to the screen from a const buffer and come from it into
// a writable one.
void transfer(const uint8_t* source, uint16_t segment, uint16_t at, int count) {
  platform::address_copy_in(segment, at, source, static_cast<uint32_t>(count));
}
void transfer(uint8_t* destination, uint16_t segment, uint16_t at, int count) {
  platform::address_copy_out(segment, at, destination, static_cast<uint32_t>(count));
}

template <typename Byte>
int16_t banked_span(Byte* buffer, int row, int offset, int count, int bytes_per_line, int height) {
  const uint32_t window = uint32_t{vga_bank.window_kb} * 1024;
  if (vga_bank.bank_switch == nullptr || window == 0) return ERR_UNSUPPORTED;
  Clipped c = clip(offset, count, bytes_per_line);
  if (row < 0 || row >= height || c.count <= 0) return 0;
  // With 640-byte lines and a 64 KB window, row 102 starts at 65280 in bank 0, so 256 bytes go
  // there and the rest to the start of bank 1.
  uint32_t linear =
      static_cast<uint32_t>(row) * static_cast<uint32_t>(bytes_per_line) + static_cast<uint32_t>(c.offset);
  auto bank = static_cast<uint16_t>(linear / window);
  uint32_t at = linear % window;
  uint32_t first = std::min<uint32_t>(static_cast<uint32_t>(c.count), window - at);
  vga_bank.bank_switch(bank);
  transfer(buffer + c.skip, vga_bank.video_segment, static_cast<uint16_t>(at), static_cast<int>(first));
  // The remainder must fit in one further window. The bank selected last stays selected on return.
  if (first < static_cast<uint32_t>(c.count)) {
    vga_bank.bank_switch(static_cast<uint16_t>(bank + 1));
    transfer(buffer + c.skip + first, vga_bank.video_segment, 0, c.count - static_cast<int>(first));
  }
  return 0;
}

template <typename Byte>
int16_t mode13_span(Byte* buffer, int row, int x, int count, int width, int height) {
  Clipped c = clip(x, count, width);
  if (row < 0 || row >= height || c.count <= 0) return 0;
  // The line pitch is fixed at 320; width serves only for clipping.
  transfer(buffer + c.skip, 0xA000, static_cast<uint16_t>(row * 320 + c.offset), c.count);
  return 0;
}

}  // namespace

int16_t svga_write_span(const uint8_t* source, int row, int offset, int count, int bytes_per_line, int screen_height) {
  return banked_span(source, row, offset, count, bytes_per_line, screen_height);
}

int16_t svga_read_span(uint8_t* destination, int row, int offset, int count, int bytes_per_line, int screen_height) {
  return banked_span(destination, row, offset, count, bytes_per_line, screen_height);
}

int16_t vga13_write_span(const uint8_t* source, int row, int x, int count, int width, int height) {
  return mode13_span(source, row, x, count, width, height);
}

int16_t vga13_read_span(uint8_t* destination, int row, int x, int count, int width, int height) {
  return mode13_span(destination, row, x, count, width, height);
}
