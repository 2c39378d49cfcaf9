// The real-mode address space of the stand-in PC: 1 MB of plain memory
// reached by segment:offset, with windows that a device claims (the EMS page
// frame, later the video windows) routed to that device instead.
#pragma once
#include <cstdint>

namespace platform {

// Linear address of segment:offset, wrapped at 1 MB as on an 8086.
uint32_t real_address(uint16_t segment, uint16_t offset);

// Resolves an offset inside a window to the device's bytes. Sets contiguous to
// how many bytes from there the device holds in one piece; null means nothing
// is there (reads give FFh, writes are dropped) for contiguous bytes.
using WindowMapFn = uint8_t* (*)(uint32_t offset, uint32_t& contiguous);

// Routes [base, base + size) to a device until detached; a later window over
// the same range replaces an earlier one.
void address_window_attach(uint32_t base, uint32_t size, WindowMapFn map);
void address_window_detach(uint32_t base);

uint8_t address_peek(uint16_t segment, uint16_t offset);
uint16_t address_peek16(uint16_t segment, uint16_t offset);
void address_poke(uint16_t segment, uint16_t offset, uint8_t value);
void address_poke16(uint16_t segment, uint16_t offset, uint16_t value);
// Block moves between the address space and host memory; the linear address
// runs on past the end of the segment.
void address_copy_out(uint16_t segment, uint16_t offset, void* destination, uint32_t count);
void address_copy_in(uint16_t segment, uint16_t offset, const void* source, uint32_t count);

void address_space_reset();  // tests: memory zeroed, no windows

}  // namespace platform
