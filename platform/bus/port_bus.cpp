/*
 * Routes byte and word port accesses to the handlers that devices claimed. Claims stay in a list
 * in the order they were made, and a table with one entry per port, rebuilt whenever the list
 * changes, gives each access its handler directly. The byte and word functions share raw_in and
 * raw_out for the routing and record for the optional trace.
 */
#include "platform/bus/port_bus.h"

#include <algorithm>
#include <array>

namespace platform {
namespace {

struct Claim {
  uint16_t first;
  // Included in the range.
  uint16_t last;
  PortInFn in;
  PortOutFn out;
};

// Owner entries are 16-bit claim indexes, so an index of FFFFh would read as unclaimed.
constexpr uint16_t kUnclaimed = 0xFFFF;

struct PortBus {
  std::vector<Claim> claims;
  std::array<uint16_t, 0x10000> owner;  // index into claims per port
  bool tracing = false;
  std::vector<PortAccess> trace;
  PortBus() { owner.fill(kUnclaimed); }
};

PortBus& bus() {
  // Allocated once and not destroyed, so the bus stays usable while static objects are torn down
  // at exit.
  static auto* b = new PortBus;
  return *b;
}

// Claims are few and change rarely; ports are looked up on every access.
void rebuild_owners() {
  PortBus& b = bus();
  b.owner.fill(kUnclaimed);
  // A later index overwrites an earlier one: with 300h-30Fh at index 0 and 308h-308h at index 1,
  // port 308h gets 1. The port counter is 32 bits wide so that a range ending at FFFFh still ends
  // the loop.
  for (size_t i = 0; i < b.claims.size(); ++i)
    for (uint32_t p = b.claims[i].first; p <= b.claims[i].last; ++p) b.owner[p] = static_cast<uint16_t>(i);
}

uint8_t raw_in(uint16_t port) {
  uint16_t i = bus().owner[port];
  return i == kUnclaimed ? 0xFF : bus().claims[i].in(port);
}

void raw_out(uint16_t port, uint8_t value) {
  uint16_t i = bus().owner[port];
  if (i != kUnclaimed) bus().claims[i].out(port, value);
}

void record(uint16_t port, uint16_t value, uint8_t bits, bool write) {
  if (bus().tracing) bus().trace.push_back({port, value, bits, write});
}

}  // namespace

void port_claim(uint16_t first, uint16_t last, PortInFn in, PortOutFn out) {
  bus().claims.push_back({first, last, in, out});
  rebuild_owners();
}

void port_release(uint16_t first, uint16_t last, PortInFn in, PortOutFn out) {
  auto& c = bus().claims;
  // All four values must match. Erasing shifts the later indexes, so the table must be rebuilt
  // before the next access.
  c.erase(
      std::remove_if(c.begin(), c.end(),
                     [&](const Claim& x) { return x.first == first && x.last == last && x.in == in && x.out == out; }),
      c.end());
  rebuild_owners();
}

uint8_t port_in(uint16_t port) {
  uint8_t value = raw_in(port);
  record(port, value, 8, false);
  return value;
}

void port_out(uint16_t port, uint8_t value) {
  // Recorded before the handler runs, so accesses the handler makes itself follow this one in the
  // trace.
  record(port, value, 8, true);
  raw_out(port, value);
}

uint16_t port_in16(uint16_t port) {
  // Read in its own statement, because the operands of | have no fixed order and a device may
  // react to the order of reads.
  uint8_t low = raw_in(port);
  uint16_t value = static_cast<uint16_t>(low | raw_in(static_cast<uint16_t>(port + 1)) << 8);
  record(port, value, 16, false);
  return value;
}

void port_out16(uint16_t port, uint16_t value) {
  record(port, value, 16, true);
  raw_out(port, static_cast<uint8_t>(value));
  // Writing 1234h to port 300h sends 34h to 300h, then 12h to 301h. The cast wraps port FFFFh + 1
  // to port 0.
  raw_out(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

void port_trace_start() {
  bus().trace.clear();
  bus().tracing = true;
}

std::vector<PortAccess> port_trace_stop() {
  bus().tracing = false;
  return std::move(bus().trace);
}

void port_bus_reset() {
  PortBus& b = bus();
  b.claims.clear();
  b.owner.fill(kUnclaimed);
  b.tracing = false;
  b.trace.clear();
}

}  // namespace platform
