// A caller's buffer in conventional memory of the address space, for the
// length of one call: BIOS functions read and fill buffers at ES:DI or ES:DX
// through the address space as they would on the PC.
#pragma once
#include <cstdint>

namespace platform {

class FarBuffer {
 public:
  explicit FarBuffer(uint16_t bytes);  // zero-filled
  ~FarBuffer();
  FarBuffer(const FarBuffer&) = delete;
  FarBuffer& operator=(const FarBuffer&) = delete;

  uint16_t segment() const { return kSegment; }
  uint16_t offset() const { return offset_; }
  void read(void* destination, uint16_t count) const;
  void write(const void* source, uint16_t count);

 private:
  static constexpr uint16_t kSegment = 0x0800;  // above the vectors, the BIOS data and the EMS header
  uint16_t offset_;
  uint16_t bytes_;
};

}  // namespace platform
