/*
 * Turns segment:offset accesses into pointers to either 1 MB of plain memory or the bytes of a
 * device window. Copies, fills, peeks and pokes all go through walk, which calls resolve for one
 * contiguous piece after another; address_direct hands a single piece to the caller. The window
 * list is shared state kept in asking order, and resolve iterates over it while calling the
 * devices' map functions, so a map function must not attach or detach windows.
 */
#include "platform/address_space.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/interrupts.h"

namespace platform {
namespace {

constexpr uint32_t kSpaceSize = 0x100000;

struct Window {
  uint32_t base;
  uint32_t size;
  WindowMapFn map;
  int priority;
};

struct AddressSpace {
  std::array<uint8_t, kSpaceSize> memory{};
  std::vector<Window> windows;  // asking order: first is asked first
};

AddressSpace& space() {
  static auto* s = new AddressSpace;  // 1 MB: kept off the stack and out of static destruction
  return *s;
}

// The bytes behind a linear address and how many follow in one piece.
uint8_t* resolve(uint32_t linear, Access access, uint32_t& contiguous) {
  machine_start();
  AddressSpace& s = space();
  linear &= kSpaceSize - 1;
  uint32_t plain = kSpaceSize - linear;  // how far plain memory may answer
  for (const Window& w : s.windows) {
    if (linear >= w.base && linear - w.base < w.size) {
      uint32_t left = w.size - (linear - w.base);
      WindowSpan span;
      bool decoded = w.map(linear - w.base, access, span);
      // At least one byte, so that walk advances, and never past the window's end: a device
      // answering 4000h with 1000h left gets 1000h.
      uint32_t n = std::clamp(span.contiguous, 1u, left);
      if (decoded) {
        // Also stops where an earlier window's refusal ends or an earlier window begins, since
        // that window must be asked first there.
        contiguous = std::min(n, plain);
        return span.bytes;
      }
      // The refusal holds for n bytes only; beyond them this window has to be asked again.
      plain = std::min(plain, n);
    } else if (w.base > linear) {
      // Stops short of a window further up: from 9FF00h with a window at A0000h, at most 100h
      // bytes are plain.
      plain = std::min(plain, w.base - linear);
    }
  }
  contiguous = plain;
  return s.memory.data() + linear;
}

template <typename Step>
void walk(uint32_t linear, uint32_t count, Access access, Step step) {
  uint32_t done = 0;
  while (done < count) {
    uint32_t contiguous = 0;
    // resolve masks the sum, so a run past the last byte of the space continues at address 0.
    uint8_t* bytes = resolve(linear + done, access, contiguous);
    uint32_t n = std::min(std::max(contiguous, 1u), count - done);
    step(bytes, done, n);
    done += n;
  }
}

}  // namespace

uint32_t real_address(uint16_t segment, uint16_t offset) {
  return ((uint32_t{segment} << 4) + offset) & (kSpaceSize - 1);
}

void address_window_attach(uint32_t base, uint32_t size, WindowMapFn map, int priority) {
  // Attaching the same base and map again replaces the old entry, size and priority included,
  // instead of adding a second one.
  address_window_detach(base, map);
  auto& w = space().windows;
  // Going in before the first entry of equal or lower priority puts the newest first among equals.
  auto at = std::find_if(w.begin(), w.end(), [priority](const Window& x) { return x.priority <= priority; });
  w.insert(at, {base, size, map, priority});
}

void address_window_detach(uint32_t base, WindowMapFn map) {
  auto& w = space().windows;
  w.erase(std::remove_if(w.begin(), w.end(), [&](const Window& x) { return x.base == base && x.map == map; }),
          w.end());
}

void address_copy_out(uint16_t segment, uint16_t offset, void* destination, uint32_t count) {
  auto* out = static_cast<uint8_t*>(destination);
  walk(real_address(segment, offset), count, Access::kRead, [out](uint8_t* bytes, uint32_t at, uint32_t n) {
    if (bytes == nullptr)
      std::memset(out + at, 0xFF, n);
    else
      std::memcpy(out + at, bytes, n);
  });
}

void address_copy_in(uint16_t segment, uint16_t offset, const void* source, uint32_t count) {
  const auto* in = static_cast<const uint8_t*>(source);
  walk(real_address(segment, offset), count, Access::kWrite, [in](uint8_t* bytes, uint32_t at, uint32_t n) {
    if (bytes != nullptr) std::memcpy(bytes, in + at, n);
  });
}

void address_fill(uint16_t segment, uint16_t offset, uint8_t value, uint32_t count) {
  walk(real_address(segment, offset), count, Access::kWrite, [value](uint8_t* bytes, uint32_t, uint32_t n) {
    if (bytes != nullptr) std::memset(bytes, value, n);
  });
}

uint8_t* address_direct(uint16_t segment, uint16_t offset, Access access, uint32_t& contiguous) {
  return resolve(real_address(segment, offset), access, contiguous);
}

uint8_t address_peek(uint16_t segment, uint16_t offset) {
  uint8_t value;
  address_copy_out(segment, offset, &value, 1);
  return value;
}

// Low byte first. The offset wraps within the segment, so a word at FFFFh takes its high byte from
// offset 0, whereas address_copy_out would run on into the next linear address.
uint16_t address_peek16(uint16_t segment, uint16_t offset) {
  return static_cast<uint16_t>(address_peek(segment, offset) |
                               address_peek(segment, static_cast<uint16_t>(offset + 1)) << 8);
}

void address_poke(uint16_t segment, uint16_t offset, uint8_t value) { address_copy_in(segment, offset, &value, 1); }

void address_poke16(uint16_t segment, uint16_t offset, uint16_t value) {
  address_poke(segment, offset, static_cast<uint8_t>(value));
  address_poke(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

void address_space_reset() {
  AddressSpace& s = space();
  s.memory.fill(0);
  s.windows.clear();
}

}  // namespace platform
