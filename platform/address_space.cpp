#include "platform/address_space.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace platform {
namespace {

constexpr uint32_t kSpaceSize = 0x100000;

struct Window {
  uint32_t base;
  uint32_t size;
  WindowMapFn map;
};

struct AddressSpace {
  std::array<uint8_t, kSpaceSize> memory{};
  std::vector<Window> windows;
};

AddressSpace& space() {
  static auto* s = new AddressSpace;  // 1 MB: kept off the stack and out of static destruction
  return *s;
}

// The bytes behind a linear address and how many follow in one piece.
uint8_t* resolve(uint32_t linear, uint32_t& contiguous) {
  AddressSpace& s = space();
  linear &= kSpaceSize - 1;
  uint32_t next_window = kSpaceSize;
  for (auto it = s.windows.rbegin(); it != s.windows.rend(); ++it) {
    if (linear >= it->base && linear - it->base < it->size) {
      uint8_t* bytes = it->map(linear - it->base, contiguous);
      contiguous = std::min(contiguous, it->size - (linear - it->base));
      return bytes;
    }
    if (it->base > linear) next_window = std::min(next_window, it->base);
  }
  contiguous = next_window - linear;
  return s.memory.data() + linear;
}

template <typename Step>
void walk(uint32_t linear, uint32_t count, Step step) {
  uint32_t done = 0;
  while (done < count) {
    uint32_t contiguous = 0;
    uint8_t* bytes = resolve(linear + done, contiguous);
    uint32_t n = std::min(std::max(contiguous, 1u), count - done);
    step(bytes, done, n);
    done += n;
  }
}

}  // namespace

uint32_t real_address(uint16_t segment, uint16_t offset) {
  return ((uint32_t{segment} << 4) + offset) & (kSpaceSize - 1);
}

void address_window_attach(uint32_t base, uint32_t size, WindowMapFn map) {
  address_window_detach(base);
  space().windows.push_back({base, size, map});
}

void address_window_detach(uint32_t base) {
  auto& w = space().windows;
  w.erase(std::remove_if(w.begin(), w.end(), [base](const Window& x) { return x.base == base; }), w.end());
}

void address_copy_out(uint16_t segment, uint16_t offset, void* destination, uint32_t count) {
  auto* out = static_cast<uint8_t*>(destination);
  walk(real_address(segment, offset), count, [out](uint8_t* bytes, uint32_t at, uint32_t n) {
    if (bytes == nullptr)
      std::memset(out + at, 0xFF, n);
    else
      std::memcpy(out + at, bytes, n);
  });
}

void address_copy_in(uint16_t segment, uint16_t offset, const void* source, uint32_t count) {
  const auto* in = static_cast<const uint8_t*>(source);
  walk(real_address(segment, offset), count, [in](uint8_t* bytes, uint32_t at, uint32_t n) {
    if (bytes != nullptr) std::memcpy(bytes, in + at, n);
  });
}

uint8_t address_peek(uint16_t segment, uint16_t offset) {
  uint8_t value;
  address_copy_out(segment, offset, &value, 1);
  return value;
}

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
