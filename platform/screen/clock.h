// Millisecond clock of the stand-in PC. Real, or virtual for tests
// (IMGPC_CLOCK=virtual): virtual time moves only while a program polls.
#pragma once
#include <cstdint>

namespace platform {

uint32_t clock_ms();     // milliseconds since program start
void clock_poll_tick();  // a poll that found nothing: virtual time advances
void clock_set_virtual(bool on);
bool clock_is_virtual();

}  // namespace platform
