// The real-mode address space of the stand-in PC: 1 MB of plain memory
// reached by segment:offset, with windows that devices claim (the EMS page
// frame, the video adapter's A000h-BFFFFh range and ROM, a board's window)
// routed to the device that decodes them instead.
#pragma once
#include <cstdint>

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

// Routes [base, base + size) to a device until detached. Windows are asked by
// priority, then newest first: the video adapter attaches above a board that
// shares its range, so the board gets only what the adapter leaves.
inline constexpr int kWindowPriorityDevice = 0;
inline constexpr int kWindowPriorityAdapter = 1;
void address_window_attach(uint32_t base, uint32_t size, WindowMapFn map, int priority = kWindowPriorityDevice);
void address_window_detach(uint32_t base, WindowMapFn map);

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
