// The real-mode address space of the stand-in PC: 1 MB of plain memory
// reached by segment:offset, with windows that devices claim (the EMS page
// frame, the video adapter's A000h-BFFFFh range and ROM, a board's window)
// routed to the device that decodes them instead.
#pragma once
#include <cstdint>
#include <span>

namespace platform {

// Linear address of segment:offset, wrapped at 1 MB as on an 8086.
uint32_t real_address(uint16_t segment, uint16_t offset);

enum class Access : uint8_t { kRead, kWrite };

// What a device makes of one offset of its window: its bytes there (null:
// nothing there, reads give FFh and writes are dropped), and for how many
// bytes from there that answer holds in one piece.
struct WindowSpan {
  uint8_t* bytes = nullptr;
  uint32_t contiguous = 0;
};

// Answers for an offset inside the window. False when the device does not
// decode the address now (span.contiguous bytes of it): the next window, or
// plain memory, answers for them. Reads and writes may go to different bytes
// (a SuperVGA's read and write banks).
using WindowMapFn = bool (*)(uint32_t offset, Access access, WindowSpan& span);

// Who decodes a window, for the message when two claims meet: the device
// and the setting (without the prefix) that puts it there.
struct WindowOwner {
  const char* device;
  const char* setting;
};

// A fixed window decodes its whole range, always; no other device may share
// its addresses. A window by mode (a video adapter's frame buffer) decodes
// only what its mode selects, is asked first, and lets a fixed window lie
// beneath it to answer for the rest, as a board at A000h does on a VGA.
enum class WindowKind : uint8_t { kFixed, kByMode };

// Routes [base, base + size) to a device until detached. A claim over
// addresses that another device holds moves a movable window out of its way
// (to the next of its bases that is free); otherwise, or when none is free,
// the program stops with a message naming both devices' settings.
void address_window_attach(uint32_t base, uint32_t size, WindowMapFn map, WindowKind kind, WindowOwner owner);
// A fixed window at the first of bases that is free, in their order.
void address_window_attach_movable(std::span<const uint32_t> bases, uint32_t size, WindowMapFn map, WindowOwner owner);
void address_window_detach(uint32_t base, WindowMapFn map);
// The linear address where map's window lies now.
uint32_t address_window_base(WindowMapFn map);

uint8_t address_peek(uint16_t segment, uint16_t offset);
uint16_t address_peek16(uint16_t segment, uint16_t offset);
void address_poke(uint16_t segment, uint16_t offset, uint8_t value);
void address_poke16(uint16_t segment, uint16_t offset, uint16_t value);
// Block moves between the address space and host memory, one memcpy per
// contiguous piece; the linear address runs on past the end of the segment.
void address_copy_out(uint16_t segment, uint16_t offset, void* destination, uint32_t count);
void address_copy_in(uint16_t segment, uint16_t offset, const void* source, uint32_t count);
void address_fill(uint16_t segment, uint16_t offset, uint8_t value, uint32_t count);

// The fast path: the bytes behind segment:offset for this access and how many
// follow in one piece (null when nothing is there). A pointer taken for
// writing is good until the program next waits, polls a key or changes the
// device's decode (a bank switch, a mode set).
uint8_t* address_direct(uint16_t segment, uint16_t offset, Access access, uint32_t& contiguous);

void address_space_reset();  // tests: memory zeroed, no windows

}  // namespace platform
