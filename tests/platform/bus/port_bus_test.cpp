/*
 * Checks how port reads and writes reach the handlers that claimed a range, and what the trace
 * records of them. The input handlers give predictable bytes and the output handler appends to one
 * shared list, which the fixture empties before each test.
 */
#include "platform/machine.h"
#include "platform/bus/port_bus.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/bus/interrupts.h"

using namespace platform;

namespace {

std::vector<std::pair<uint16_t, uint8_t>> writes;
// The low byte of the port is the answer, so a value shows which port was read: 0x307 gives 0x07.
uint8_t answer_in(uint16_t port) { return static_cast<uint8_t>(port & 0xFF); }
void record_out(uint16_t port, uint8_t value) { writes.emplace_back(port, value); }
uint8_t answer_other(uint16_t) { return 0x42; }

class PortBus : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_start();
    // Comes after machine_start, so that the ports the machine's own devices claimed are free for
    // the tests.
    port_bus_reset();
    writes.clear();
  }
  void TearDown() override { machine_start(); }
};

TEST_F(PortBus, UnclaimedPortsReadFFAndDropWrites) {
  port_out(0x2F0, 0x12);
  EXPECT_EQ(port_in(0x2F0), 0xFF);
  EXPECT_EQ(port_in16(0x2F0), 0xFFFF);
}

TEST_F(PortBus, ALaterClaimTakesPortsUntilReleased) {
  port_claim(0x300, 0x30F, answer_in, record_out);
  port_claim(0x308, 0x308, answer_other, record_out);
  EXPECT_EQ(port_in(0x307), 0x07);
  EXPECT_EQ(port_in(0x308), 0x42);
  EXPECT_EQ(port_in(0x310), 0xFF);
  port_release(0x308, 0x308, answer_other, record_out);
  EXPECT_EQ(port_in(0x308), 0x08);
}

TEST_F(PortBus, SixteenBitAccessIsTwoByteAccessesTracedAsOne) {
  port_claim(0x3C4, 0x3C5, answer_in, record_out);
  port_trace_start();
  port_out16(0x3C4, 0x0E05);
  uint16_t in = port_in16(0x3C4);
  port_out(0x3C4, 0x07);
  auto trace = port_trace_stop();
  // The lower port gives the low byte: 0xC4 | 0xC5 << 8.
  EXPECT_EQ(in, 0xC5C4);
  EXPECT_EQ(writes, (std::vector<std::pair<uint16_t, uint8_t>>{{0x3C4, 0x05}, {0x3C5, 0x0E}, {0x3C4, 0x07}}));
  EXPECT_EQ(trace,
            (std::vector<PortAccess>{{0x3C4, 0x0E05, 16, true}, {0x3C4, 0xC5C4, 16, false}, {0x3C4, 0x07, 8, true}}));
  EXPECT_TRUE(port_trace_stop().empty());
}

}  // namespace
