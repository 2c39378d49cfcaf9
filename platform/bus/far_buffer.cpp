/*
 * Hands out zeroed stretches of one fixed area by raising a shared top mark in the constructor and
 * lowering it in the destructor. Each destructor only subtracts its own size, so the newest buffer
 * must go first.
 */
#include "platform/bus/far_buffer.h"

#include <cstdio>
#include <cstdlib>

#include "platform/bus/address_space.h"

namespace platform {
namespace {

constexpr uint16_t kAreaBytes = 0x8000;
uint16_t area_top = 0;  // buffers live and die in stack order

}  // namespace

FarBuffer::FarBuffer(uint16_t bytes) : offset_(area_top), bytes_(bytes) {
  // An exact fit passes: with 7000h in use, 1000h bytes are accepted and 1001h abort.
  if (bytes > kAreaBytes - area_top) {
    std::fprintf(stderr, "stand-in PC: far buffers exceed their %u-byte area\n", kAreaBytes);
    std::abort();
  }
  area_top = static_cast<uint16_t>(area_top + bytes);
  address_fill(kSegment, offset_, 0, bytes);
}

FarBuffer::~FarBuffer() { area_top = static_cast<uint16_t>(area_top - bytes_); }

void FarBuffer::read(void* destination, uint16_t count) const {
  address_copy_out(kSegment, offset_, destination, count);
}

void FarBuffer::write(const void* source, uint16_t count) { address_copy_in(kSegment, offset_, source, count); }

}  // namespace platform
