// The I/O port bus of the stand-in PC. Devices claim port ranges; a port no
// device claims reads FFh and drops writes. A 16-bit access is two byte
// accesses, port then port + 1, low byte first, and is traced as one access.
#pragma once
#include <cstdint>
#include <vector>

namespace platform {

using PortInFn = uint8_t (*)(uint16_t port);
using PortOutFn = void (*)(uint16_t port, uint8_t value);

// A later claim over a port takes it from an earlier one until released;
// releasing gives the ports back to the claims beneath.
void port_claim(uint16_t first, uint16_t last, PortInFn in, PortOutFn out);
void port_release(uint16_t first, uint16_t last, PortInFn in, PortOutFn out);

uint8_t port_in(uint16_t port);
void port_out(uint16_t port, uint8_t value);
uint16_t port_in16(uint16_t port);
void port_out16(uint16_t port, uint16_t value);

struct PortAccess {
  uint16_t port;
  uint16_t value;
  uint8_t bits;  // 8 or 16
  bool write;
  bool operator==(const PortAccess&) const = default;
};

// Tests: every access from start to stop, in order.
void port_trace_start();
std::vector<PortAccess> port_trace_stop();

void port_bus_reset();  // no claims, no trace

}  // namespace platform
