/*
 * Drives the emulated machine the way a DOS program does: registers are loaded, an interrupt or
 * far call is made, and the result is read from the registers or from memory. The EMS tests look
 * at pages through the frame segment, and the XMS tests move bytes between extended memory and
 * host buffers. Machine state is global, so the fixture restarts it around each test and then sets
 * small sizes that make the limits easy to reach.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/bus/address_space.h"
#include "platform/memory/ems_manager.h"
#include "platform/memory/heap.h"
#include "platform/bus/interrupts.h"
#include "platform/machine.h"
#include "platform/memory/xms_manager.h"

using namespace platform;

namespace {

class Machine : public ::testing::Test {
 protected:
  void SetUp() override {
    // The start comes first because it sets the sizes from the environment, which would undo the
    // two calls below.
    machine_start();
    ems_manager_set_size_kb(256);
    xms_manager_set_size_kb(64);
  }
  void TearDown() override { machine_start(); }

  // The function number goes in AH and the subfunction or physical page in AL, so function 0x44
  // with al 1 gives AX 0x4401.
  static Registers ems(uint8_t function, uint16_t bx = 0, uint16_t dx = 0, uint8_t al = 0) {
    Registers r;
    r.ax = static_cast<uint16_t>(function << 8 | al);
    r.bx = bx;
    r.dx = dx;
    interrupt_call(0x67, r);
    return r;
  }
  static Registers xms(uint8_t function, uint16_t dx = 0, void* request = nullptr) {
    Registers r;
    r.ax = static_cast<uint16_t>(function << 8);
    r.dx = dx;
    // The move request is passed as a host pointer in place of a segment and offset.
    r.ds_si = request;
    far_call(kXmsEntrySegment, kXmsEntryOffset, r);
    return r;
  }
};

std::array<char, 8> ems_device_name() {
  Registers r;
  // DOS function 35h asks for the vector of interrupt 67h. A program finds the EMS driver by the
  // device name at offset 10 of the segment that comes back.
  r.ax = 0x3567;
  interrupt_call(0x21, r);
  std::array<char, 8> name{};
  address_copy_out(r.es, 10, name.data(), 8);
  return name;
}

}  // namespace

TEST_F(Machine, AddressSpaceIsPlainMemoryWithDeviceWindows) {
  // 0x1234 * 16 + 0x10 and 0x1235 * 16 are both 0x12350. The low byte 0xEF is stored first.
  address_poke16(0x1234, 0x0010, 0xBEEF);
  EXPECT_EQ(address_peek(0x1235, 0x0000), 0xEF);  // same linear address
  EXPECT_EQ(address_peek16(0x1234, 0x0010), 0xBEEF);
  // An unmapped EMS physical page reads FFh and drops writes.
  address_poke(kEmsFrameSegment, 5, 0x12);
  EXPECT_EQ(address_peek(kEmsFrameSegment, 5), 0xFF);
}

TEST_F(Machine, EmsDeviceNameOnlyWhenConfigured) {
  EXPECT_EQ(std::memcmp(ems_device_name().data(), "EMMXXXX0", 8), 0);
  ems_manager_set_size_kb(0);
  EXPECT_NE(std::memcmp(ems_device_name().data(), "EMMXXXX0", 8), 0);
  // Nothing answers int 67h now: the registers stay as they were.
  Registers r = ems(0x40);
  EXPECT_EQ(r.ax, 0x4000);
}

TEST_F(Machine, EmsPagesKeepTheirContentsWhileMappedOut) {
  Registers a = ems(0x43, 3);
  ASSERT_EQ(reg_high(a.ax), 0);
  uint16_t handle = a.dx;
  // 256 KB makes 16 pages of 16 KB.
  EXPECT_EQ(ems_manager_free_pages(), 16u - 3);
  // All three logical pages go through physical page 1 in turn, each mapping out the one before;
  // 0x4000 is where that window starts in the frame.
  for (uint16_t page = 0; page < 3; ++page) {
    ASSERT_EQ(reg_high(ems(0x44, page, handle, 1).ax), 0);
    address_poke(kEmsFrameSegment, 0x4000 + page, static_cast<uint8_t>(0xA0 + page));
  }
  // Reading through physical page 0 shows that the bytes belong to the logical page and not to the
  // window they were written through.
  for (uint16_t page = 0; page < 3; ++page) {
    ems(0x44, page, handle, 0);
    EXPECT_EQ(address_peek(kEmsFrameSegment, page), 0xA0 + page);
  }
  EXPECT_EQ(ems(0x41).bx, kEmsFrameSegment);
  EXPECT_EQ(reg_low(ems(0x46).ax), 0x40);
  EXPECT_EQ(reg_high(ems(0x45, 0, handle).ax), 0);
  EXPECT_EQ(ems_manager_free_pages(), 16u);
}

TEST_F(Machine, EveryEmsFailureSetsAh) {
  struct Case {
    uint8_t function;
    uint16_t bx, dx;
    uint8_t al;
  };
  // In order: no pages asked for, 17 of 16 pages, mapping and freeing a handle never given out,
  // freeing handle 0, and an unknown function.
  for (Case c : {Case{0x43, 0, 0, 0}, Case{0x43, 17, 0, 0}, Case{0x44, 0, 9, 0}, Case{0x45, 0, 9, 0},
                 Case{0x45, 0, 0, 0}, Case{0x99, 0, 0, 0}}) {
    EXPECT_NE(reg_high(ems(c.function, c.bx, c.dx, c.al).ax), 0) << int{c.function};
  }
  uint16_t handle = ems(0x43, 1).dx;
  EXPECT_NE(reg_high(ems(0x44, 1, handle, 0).ax), 0);  // logical page out of range
  EXPECT_NE(reg_high(ems(0x44, 0, handle, 4).ax), 0);  // physical page out of range
  // Gives the page back first, so the next request can fail only for want of host memory.
  ems(0x45, 0, handle);
  heap_fail_nth(1);
  EXPECT_NE(reg_high(ems(0x43, 1).ax), 0);  // host out of memory
  heap_reset();
}

TEST_F(Machine, XmsPresenceEntryAndMoves) {
  Registers r;
  r.ax = 0x4300;
  interrupt_call(0x2F, r);
  EXPECT_EQ(reg_low(r.ax), 0x80);
  r.ax = 0x4310;
  interrupt_call(0x2F, r);
  EXPECT_EQ(r.es, kXmsEntrySegment);
  EXPECT_EQ(r.bx, kXmsEntryOffset);

  Registers a = xms(0x09, 2);
  ASSERT_EQ(a.ax, 1);
  uint16_t handle = a.dx;
  EXPECT_EQ(xms_manager_free_kb(), 62u);
  std::array<uint8_t, 8> in{1, 2, 3, 4, 5, 6, 7, 8}, out{};
  // Handle 0 means the host pointer is used. The 2 KB block has 2048 bytes, so 8 bytes at 2040 end
  // exactly at its end.
  XmsMoveRequest store{8, {0, 0, in.data()}, {handle, 2040, nullptr}};
  EXPECT_EQ(xms(0x0B, 0, &store).ax, 1);
  XmsMoveRequest fetch{8, {handle, 2040, nullptr}, {0, 0, out.data()}};
  EXPECT_EQ(xms(0x0B, 0, &fetch).ax, 1);
  EXPECT_EQ(out, in);

  XmsMoveRequest odd{7, {handle, 0, nullptr}, {0, 0, out.data()}};
  Registers bad = xms(0x0B, 0, &odd);
  EXPECT_EQ(bad.ax, 0);
  EXPECT_EQ(reg_low(bad.bx), 0xA7);
  // 2044 + 8 is 2052, four bytes past the block.
  XmsMoveRequest past_end{8, {handle, 2044, nullptr}, {0, 0, out.data()}};
  EXPECT_EQ(xms(0x0B, 0, &past_end).ax, 0);
  XmsMoveRequest no_handle{8, {0, 0, in.data()}, {9, 0, nullptr}};
  EXPECT_EQ(xms(0x0B, 0, &no_handle).ax, 0);
  EXPECT_EQ(xms(0x09, 63).ax, 0);  // more than is free

  EXPECT_EQ(xms(0x0A, handle).ax, 1);
  EXPECT_EQ(xms(0x0A, handle).ax, 0);  // already freed
  EXPECT_EQ(xms_manager_free_kb(), 64u);
}

TEST_F(Machine, NoXmsDriverLeavesTheMultiplexUnanswered) {
  xms_manager_set_size_kb(0);
  Registers r;
  r.ax = 0x4300;
  interrupt_call(0x2F, r);
  EXPECT_EQ(r.ax, 0x4300);
}

// Uses no fixture, whose fixed sizes would replace those read from the environment.
TEST(MachineSettings, SizesAndVersionComeFromTheEnvironment) {
  setenv("IMGPC_EMS_KB", "64", 1);
  setenv("IMGPC_EMS_VERSION", "3.0", 1);
  setenv("IMGPC_XMS_KB", "0", 1);
  machine_start();
  EXPECT_EQ(ems_manager_free_pages(), 4u);
  Registers r;
  r.ax = 0x4600;
  interrupt_call(0x67, r);
  // Version 3.0 comes back in AL as 0x30, with AH 0 for success.
  EXPECT_EQ(r.ax, 0x0030);
  r.ax = 0x4300;
  interrupt_call(0x2F, r);
  EXPECT_EQ(r.ax, 0x4300);  // no XMS driver
  // The variables must go before the restart, so that it brings back the defaults for later tests.
  unsetenv("IMGPC_EMS_KB");
  unsetenv("IMGPC_EMS_VERSION");
  unsetenv("IMGPC_XMS_KB");
  machine_start();
  EXPECT_EQ(ems_manager_free_pages(), 4096u / 16);
  EXPECT_EQ(xms_manager_free_kb(), 16384u);
}
