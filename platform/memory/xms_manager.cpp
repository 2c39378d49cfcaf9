/*
 * Serves extended-memory requests from host heap blocks, with registers carrying both the request
 * and the answer. A caller finds the entry point through multiplex, then xms_entry picks the
 * function by AH. They share the one state behind xms(), in which used_kb is the sum of the open
 * blocks' sizes and stays within total_kb. Uninstalling frees the blocks first, then drops the
 * hook and the entry point.
 */
#include "platform/memory/xms_manager.h"

#include <array>
#include <cstring>

#include "platform/memory/heap.h"
#include "platform/bus/interrupts.h"
#include "platform/host/settings.h"

namespace platform {
namespace {

constexpr int kHandles = 64;

enum XmsError : uint8_t {
  kNotImplemented = 0x80,
  kAllMemoryAllocated = 0xA0,
  kNoHandles = 0xA1,
  kBadHandle = 0xA2,
  kBadSourceHandle = 0xA3,
  kBadSourceOffset = 0xA4,
  kBadDestinationHandle = 0xA5,
  kBadDestinationOffset = 0xA6,
  kBadLength = 0xA7,
};

// An open block of zero kilobytes has a null memory pointer, so the open flag, not the pointer,
// tells whether a handle is in use.
struct XmsBlock {
  uint8_t* memory = nullptr;
  uint32_t bytes = 0;
  bool open = false;
};

struct XmsManager {
  uint32_t total_kb = 0;
  uint32_t used_kb = 0;
  bool configured = false;
  bool installed = false;
  std::array<XmsBlock, kHandles> blocks{};  // index 0 stands for the caller's memory
};

XmsManager& xms() {
  static XmsManager m;
  return m;
}

void configure_from_settings() {
  XmsManager& m = xms();
  // Without this early return, the install inside xms_manager_set_size_kb would replace the size
  // just given with the one from the settings.
  if (m.configured) return;
  m.configured = true;
  int64_t kb = setting_number("XMS_KB", 16384);
  m.total_kb = kb > 0 ? static_cast<uint32_t>(kb) : 0;
}

void fail(Registers& r, uint8_t code) {
  r.ax = 0;
  set_reg_low(r.bx, code);
}

bool open_handle(uint16_t h) { return h > 0 && h < kHandles && xms().blocks[h].open; }

void allocate(Registers& r) {
  XmsManager& m = xms();
  uint32_t kb = r.dx;
  // Comparing with what is left avoids a sum that could wrap: with 16384 KB in total and 16000
  // used, 384 passes and 385 fails.
  if (kb > m.total_kb - m.used_kb) return fail(r, kAllMemoryAllocated);
  for (uint16_t h = 1; h < kHandles; ++h) {
    if (m.blocks[h].open) continue;
    uint8_t* memory = nullptr;
    if (kb != 0 && (memory = static_cast<uint8_t*>(heap_alloc(size_t{kb} * 1024))) == nullptr)
      return fail(r, kAllMemoryAllocated);
    m.blocks[h] = {memory, kb * 1024, true};
    m.used_kb += kb;
    r.ax = 1;
    r.dx = h;
    return;
  }
  fail(r, kNoHandles);
}

void release(Registers& r) {
  XmsManager& m = xms();
  if (!open_handle(r.dx)) return fail(r, kBadHandle);
  XmsBlock& b = m.blocks[r.dx];
  heap_free(b.memory);
  m.used_kb -= b.bytes / 1024;
  b = {};
  r.ax = 1;
}

// The bytes of one end of a move, or null when it does not lie inside its block.
uint8_t* resolve(const XmsAddress& a, uint32_t length, uint8_t& error, uint8_t bad_handle, uint8_t bad_offset) {
  if (a.handle == 0) {
    if (a.buffer == nullptr) error = bad_offset;
    return static_cast<uint8_t*>(a.buffer);
  }
  if (!open_handle(a.handle)) {
    error = bad_handle;
    return nullptr;
  }
  const XmsBlock& b = xms().blocks[a.handle];
  // The offset is checked first so that the subtraction cannot wrap. In a 1024-byte block, offset
  // 1000 leaves 24 bytes, so a length of 26 is refused.
  if (a.offset > b.bytes || length > b.bytes - a.offset) {
    error = bad_offset;
    return nullptr;
  }
  return b.memory + a.offset;
}

void move(Registers& r) {
  const auto* request = static_cast<const XmsMoveRequest*>(r.ds_si);
  if (request == nullptr) return fail(r, kNotImplemented);
  if (request->length % 2 != 0) return fail(r, kBadLength);
  uint8_t error = 0;
  uint8_t* from = resolve(request->source, request->length, error, kBadSourceHandle, kBadSourceOffset);
  // The error code decides, not the pointer, since an open block of zero size resolves to null
  // without an error.
  if (error != 0) return fail(r, error);
  uint8_t* to = resolve(request->destination, request->length, error, kBadDestinationHandle, kBadDestinationOffset);
  if (error != 0) return fail(r, error);
  // Both ends may overlap within one block, which memmove handles and memcpy would not.
  if (request->length != 0) std::memmove(to, from, request->length);
  r.ax = 1;
}

void xms_entry(Registers& r) {
  switch (reg_high(r.ax)) {
    case 0x09: return allocate(r);
    case 0x0A: return release(r);
    case 0x0B: return move(r);
    default: return fail(r, kNotImplemented);
  }
}

bool multiplex(Registers& r) {
  if (r.ax == 0x4300) {
    set_reg_low(r.ax, 0x80);
    return true;
  }
  if (r.ax == 0x4310) {
    r.es = kXmsEntrySegment;
    r.bx = kXmsEntryOffset;
    return true;
  }
  return false;
}

void uninstall() {
  XmsManager& m = xms();
  for (uint16_t h = 1; h < kHandles; ++h)
    if (m.blocks[h].open) {
      heap_free(m.blocks[h].memory);
      m.blocks[h] = {};
    }
  m.used_kb = 0;
  // Blocks are freed in either case, but only an installed driver has a hook and an entry point to
  // remove.
  if (!m.installed) return;
  m.installed = false;
  interrupt_unhook(0x2F, multiplex);
  far_entry_unregister(kXmsEntrySegment, kXmsEntryOffset);
}

}  // namespace

void xms_manager_install() {
  configure_from_settings();
  XmsManager& m = xms();
  if (m.installed || m.total_kb == 0) return;
  m.installed = true;
  interrupt_hook(0x2F, multiplex);
  far_entry_register(kXmsEntrySegment, kXmsEntryOffset, xms_entry);
}

void xms_manager_set_size_kb(uint32_t kilobytes) {
  configure_from_settings();
  uninstall();
  xms().total_kb = kilobytes;
  xms_manager_install();
}

uint32_t xms_manager_free_kb() { return xms().total_kb - xms().used_kb; }

void xms_manager_reset() {
  uninstall();
  // A fresh state also clears configured, which makes the next install read the setting again.
  xms() = XmsManager{};
}

}  // namespace platform
