/*
 * Emulates expanded memory behind int 67h: heap blocks hold the allocated pages, and a window in
 * the address space shows up to four pages at a time. Mapping copies no data; it notes a handle
 * and logical page in a frame slot, and frame_map turns a window offset into a pointer through
 * that slot. The handles, slots and page count share one manager object. Settings are read once,
 * and again after a reset.
 */
#include "platform/memory/ems_manager.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "platform/bus/address_space.h"
#include "platform/memory/heap.h"
#include "platform/bus/interrupts.h"
#include "platform/host/settings.h"

namespace platform {
namespace {

constexpr int kPhysicalPages = 4;
constexpr int kHandles = 255;
// One above the highest handle that allocate gives out (254), so it cannot be mistaken for a real
// one.
constexpr uint8_t kNoMapping = 0xFF;
constexpr char kDeviceName[] = "EMMXXXX0";

enum EmsStatus : uint8_t {
  kOk = 0x00,
  kInternal = 0x80,
  kBadHandle = 0x83,
  kBadFunction = 0x84,
  kNoHandles = 0x85,
  kTooManyPages = 0x87,
  kNotEnoughFree = 0x88,
  kZeroPages = 0x89,
  kBadLogicalPage = 0x8A,
  kBadPhysicalPage = 0x8B,
};

struct EmsHandle {
  uint8_t* memory = nullptr;  // pages x 16 KB
  uint16_t pages = 0;
  bool open = false;
};

struct Mapping {
  uint8_t handle = kNoMapping;
  uint16_t page = 0;
};

struct EmsManager {
  uint32_t total_pages = 0;
  uint32_t used_pages = 0;
  uint8_t version = 0x40;
  bool configured = false;
  bool installed = false;
  std::array<EmsHandle, kHandles> handles{};  // index 0 is the system's, never handed out
  std::array<Mapping, kPhysicalPages> frame{};
};

EmsManager& ems() {
  static EmsManager m;
  return m;
}

uint8_t parse_version(const std::string& text) {
  unsigned major = 0, minor = 0;
  // Each part must fit one BCD digit: "3.2" gives 32h, while "3.10" has a minor of 10 and falls
  // back to 40h.
  if (std::sscanf(text.c_str(), "%u.%u", &major, &minor) == 2 && major < 10 && minor < 10)
    return static_cast<uint8_t>(major << 4 | minor);
  return 0x40;
}

void configure_from_settings() {
  EmsManager& m = ems();
  if (m.configured) return;
  m.configured = true;
  int64_t kb = setting_number("EMS_KB", 4096);
  // Only whole 16 KB pages count, so 100 KB gives 6 pages.
  m.total_pages = kb > 0 ? static_cast<uint32_t>(kb / 16) : 0;
  auto version = setting_text("EMS_VERSION");
  m.version = version ? parse_version(*version) : 0x40;
}

// The frame's places: D000h, or E000h when another device's window holds D000h.
constexpr uint32_t kFrameBases[] = {uint32_t{kEmsFrameSegment} << 4, uint32_t{kEmsSpareFrameSegment} << 4};

// Offset 5000h lies in physical page 1 at 1000h, with 3000h bytes contiguous. The span stops at
// the page's end because the next physical page may show another block. An unmapped page leaves
// span.bytes as it came in.
bool frame_map(uint32_t offset, Access, WindowSpan& span) {
  const Mapping& map = ems().frame[offset / kEmsPageBytes];
  uint32_t in_page = offset % kEmsPageBytes;
  span.contiguous = kEmsPageBytes - in_page;
  if (map.handle != kNoMapping) span.bytes = ems().handles[map.handle].memory + map.page * kEmsPageBytes + in_page;
  return true;
}

bool valid_handle(uint16_t handle) { return handle > 0 && handle < kHandles && ems().handles[handle].open; }

uint8_t allocate(uint16_t pages, uint16_t& handle_out) {
  EmsManager& m = ems();
  if (pages == 0) return kZeroPages;
  // Tells a request that could never fit from one that does not fit now: with 256 pages, 250 of
  // them used, asking for 300 gives 87h and asking for 10 gives 88h.
  if (pages > m.total_pages) return kTooManyPages;
  if (pages > m.total_pages - m.used_pages) return kNotEnoughFree;
  for (uint16_t h = 1; h < kHandles; ++h) {
    if (m.handles[h].open) continue;
    auto* memory = static_cast<uint8_t*>(heap_alloc(size_t{pages} * kEmsPageBytes));
    // Nothing has been recorded yet, so a refused allocation leaves the handle closed and the page
    // count unchanged.
    if (memory == nullptr) return kInternal;
    m.handles[h] = {memory, pages, true};
    m.used_pages += pages;
    handle_out = h;
    return kOk;
  }
  return kNoHandles;
}

uint8_t map_page(uint8_t physical, uint16_t logical, uint16_t handle) {
  if (!valid_handle(handle)) return kBadHandle;
  if (physical >= kPhysicalPages) return kBadPhysicalPage;
  if (logical >= ems().handles[handle].pages) return kBadLogicalPage;
  // valid_handle has limited the handle to 1..254, so the narrowing loses nothing.
  ems().frame[physical] = {static_cast<uint8_t>(handle), logical};
  return kOk;
}

uint8_t release(uint16_t handle) {
  EmsManager& m = ems();
  if (!valid_handle(handle)) return kBadHandle;
  // Slots showing this handle are cleared before its memory is freed; otherwise frame_map would
  // hand out pointers into the freed block.
  for (Mapping& map : m.frame)
    if (map.handle == handle) map = {};
  heap_free(m.handles[handle].memory);
  m.used_pages -= m.handles[handle].pages;
  m.handles[handle] = {};
  return kOk;
}

bool ems_services(Registers& r) {
  uint8_t status = kOk;
  switch (reg_high(r.ax)) {
    case 0x40: break;
    case 0x41: r.bx = ems_manager_frame_segment(); break;
    case 0x43: status = allocate(r.bx, r.dx); break;
    case 0x44: status = map_page(reg_low(r.ax), r.bx, r.dx); break;
    case 0x45: status = release(r.dx); break;
    case 0x46: set_reg_low(r.ax, ems().version); break;
    default: status = kBadFunction; break;
  }
  // Written last, since AH held the function number for the switch; AL keeps the version that 46h
  // put there.
  set_reg_high(r.ax, status);
  return true;
}

void free_all() {
  for (uint16_t h = 1; h < kHandles; ++h)
    if (ems().handles[h].open) release(h);
}

void uninstall() {
  EmsManager& m = ems();
  free_all();
  // Handles are freed in either case, but the hook, vector, window and name exist only after an
  // install.
  if (!m.installed) return;
  m.installed = false;
  interrupt_unhook(0x67, ems_services);
  interrupt_set_vector(0x67, 0, 0);
  address_window_detach(address_window_base(frame_map), frame_map);
  for (int i = 0; i < 8; ++i) address_poke(kEmsDriverSegment, static_cast<uint16_t>(10 + i), 0);
}

}  // namespace

void ems_manager_install() {
  configure_from_settings();
  EmsManager& m = ems();
  if (m.installed || m.total_pages == 0) return;
  m.installed = true;
  interrupt_hook(0x67, ems_services);
  // Programs can detect the manager by following the vector's segment to the device name at offset
  // 10.
  interrupt_set_vector(0x67, kEmsDriverSegment, 0);
  address_copy_in(kEmsDriverSegment, 10, kDeviceName, 8);
  address_window_attach_movable(kFrameBases, kPhysicalPages * kEmsPageBytes, frame_map,
                                {"the EMS page frame", "EMS_KB"});
}

void ems_manager_set_size_kb(uint32_t kilobytes) {
  // Must come before the new size is stored: the settings then count as read, and the install
  // below does not overwrite it.
  configure_from_settings();
  uninstall();
  ems().total_pages = kilobytes / 16;
  ems_manager_install();
}

void ems_manager_set_version(uint8_t bcd_version) {
  configure_from_settings();
  ems().version = bcd_version;
}

uint32_t ems_manager_free_pages() { return ems().total_pages - ems().used_pages; }

uint16_t ems_manager_frame_segment() { return static_cast<uint16_t>(address_window_base(frame_map) >> 4); }

void ems_manager_reset() {
  // Comes after uninstall, which needs the old handles to free their blocks. The fresh object is
  // unconfigured, so the next install reads the settings again.
  uninstall();
  ems() = EmsManager{};
}

}  // namespace platform
