// The XMS driver of the stand-in PC. Int 2Fh AX = 4300h answers AL = 80h when
// the driver is present; AX = 4310h gives its entry point in ES:BX. Entry
// functions (AH): 09h allocate DX kilobytes (handle in DX), 0Ah free handle
// DX, 0Bh move the block that DS:SI describes. AX = 1 on success; AX = 0 with
// an XMS error code in BL on failure.
// Settings: IMGPC_XMS_KB (size, default 16384; 0 = no driver).
#pragma once
#include <cstdint>

namespace platform {

inline constexpr uint16_t kXmsEntrySegment = 0x0110;
inline constexpr uint16_t kXmsEntryOffset = 0x0000;

// One end of a move: inside an extended memory block (handle not 0, offset
// from the block's start) or, with handle 0, a buffer in the caller's memory.
struct XmsAddress {
  uint16_t handle;
  uint32_t offset;
  void* buffer;  // used when handle is 0
};

// The move request of function 0Bh. The length must be even and both ends
// must lie inside their blocks.
struct XmsMoveRequest {
  uint32_t length;
  XmsAddress source;
  XmsAddress destination;
};

// Tests: takes effect at once; every block is freed.
void xms_manager_set_size_kb(uint32_t kilobytes);
uint32_t xms_manager_free_kb();

// Hooks int 2Fh and registers the entry point when configured.
void xms_manager_install();
void xms_manager_reset();  // tests: blocks freed, settings read again

}  // namespace platform
