// Devices that claim segments of the address space never share them: a board
// over the EMS page frame moves the frame; a claim that nothing can make room
// for stops the program, naming both devices' settings.
#include "platform/bus/address_space.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <string>

#include "platform/memory/ems_manager.h"
#include "platform/bus/interrupts.h"
#include "platform/machine.h"
#include "platform/dos/program_exit.h"
#include "platform/targa/targa_board.h"

using namespace platform;

namespace {

// Thrown by the exit hook so that a program exit unwinds to stop_message with its code and the
// test process lives on.
struct Exited {
  int code;
};

// A card of a test's own that decodes E0000h-EFFFFh and holds nothing.
bool test_card_map(uint32_t, Access, WindowSpan& span) {
  span.contiguous = 0x10000;
  return true;
}

// Segment E000 is where the frame goes when the board holds D000, so this card takes away the
// frame's other place.
void attach_test_card() {
  address_window_attach(0xE0000, 0x10000, test_card_map, WindowKind::kFixed, {"a test card", "TEST_CARD"});
}

class AddressClaims : public ::testing::Test {
 protected:
  // The settings go before the restart because machine_start reads them; the next test then begins
  // with the default machine.
  void TearDown() override {
    for (const char* name : {"IMGPC_TARGA", "IMGPC_EMS_KB"}) unsetenv(name);
    dos_set_exit_hook(nullptr);
    machine_start();
  }
  static void use_board(const char* setting) {
    setenv("IMGPC_TARGA", setting, 1);
    machine_start();
  }
  // Runs one EMS function through INT 67h. AH is 0 on success; function 41h answers in BX (the
  // frame's segment), 43h in DX (the new handle).
  static uint16_t ems_call(uint16_t ax, uint16_t bx = 0, uint16_t dx = 0) {
    Registers r = interrupt_call_with(0x67, ax, bx, 0, dx);
    EXPECT_EQ(r.ax >> 8, 0) << std::hex << ax;
    return ax == 0x4100 ? r.bx : r.dx;
  }
  // What the program prints when a step stops it, and its exit code.
  static std::string stop_message(const std::function<void()>& step, int* code) {
    dos_set_exit_hook([](int c) { throw Exited{c}; });
    ::testing::internal::CaptureStderr();
    *code = 0;
    try {
      step();
    } catch (const Exited& e) { *code = e.code; }
    return ::testing::internal::GetCapturedStderr();
  }
};

// The frame sits at D000 unless the board is there: "16,2F0,D000" sends it to E000, while a board
// at E000, or a setting with no segment, leaves it at D000.
TEST_F(AddressClaims, TheEmsPageFrameMovesOutOfTheBoardsWindow) {
  struct Case {
    const char* board;
    uint16_t frame;
  };
  for (const Case& c : {Case{"16,2F0,D000", 0xE000}, Case{"16,220,E000", 0xD000}, Case{"16", 0xD000}}) {
    SCOPED_TRACE(c.board);
    use_board(c.board);
    EXPECT_EQ(ems_manager_frame_segment(), c.frame);
    ASSERT_EQ(ems_call(0x4100), c.frame);
    // One page is allocated and mapped at the frame's start first, so that the write at offset
    // 0x10 has memory behind it.
    uint16_t handle = ems_call(0x4300, 1);
    ems_call(0x4400, 0, handle);
    address_poke16(c.frame, 0x10, 0x1234);
    // Each device answers at its own addresses only.
    TargaBoardState& b = targa_board_state();
    // The same offset as the EMS write with another value: if the windows overlapped, 0x1234 would
    // read back as 0xBEEF.
    address_poke16(b.segment, 0x10, 0xBEEF);
    EXPECT_EQ(address_peek16(c.frame, 0x10), 0x1234);
    EXPECT_EQ(b.memory[0x10] | b.memory[0x11] << 8, 0xBEEF);
    ems_call(0x4500, 0, handle);
  }
  // A board put at the frame's segment later moves it just the same.
  use_board("none");
  ASSERT_EQ(ems_manager_frame_segment(), 0xD000);
  targa_board_install_config(16, 0x2F0, 0xD000);
  EXPECT_EQ(ems_manager_frame_segment(), 0xE000);
}

// The device whose claim comes last is named first in the message, so the order of calls within a
// step decides the expected text.
TEST_F(AddressClaims, AClaimNothingCanMakeRoomForStopsTheProgram) {
  struct Case {
    const char* what;
    std::function<void()> step;
    std::string message;
  };
  const Case cases[] = {
      {"a board over the video ROM", [] { use_board("16,220,C000"); },
       "stand-in PC: the TARGA board's window (IMGPC_TARGA=16,220,C000) and the video ROM (IMGPC_VIDEO) claim the "
       "same addresses, C0000h-C7FFFh; change one of the two settings\n"},
      {"a card over the frame the board moved",
       [] {
         use_board("16,2F0,D000");
         attach_test_card();
       },
       "stand-in PC: a test card (IMGPC_TEST_CARD) and the EMS page frame (IMGPC_EMS_KB) claim the same addresses, "
       "E0000h-EFFFFh, and no other segment is free for the EMS page frame; change one of the two settings\n"},
      {"an EMS frame with both of its segments taken",
       [] {
         use_board("16,2F0,D000");
         // With size 0 there is no frame, so the card can take E000 without a clash; the frame
         // then comes back to find D000 and E000 both held.
         ems_manager_set_size_kb(0);
         attach_test_card();
         ems_manager_set_size_kb(64);
       },
       "stand-in PC: the EMS page frame (IMGPC_EMS_KB) and the TARGA board's window (IMGPC_TARGA=16,2F0,D000) "
       "claim the same addresses, D0000h-D7FFFh, and no other segment is free for the EMS page frame; change one "
       "of the two settings\n"},
      {"a board over an EMS frame that cannot move",
       [] {
         use_board("none");
         // Set without a restart, so the board is not there yet and the frame is still at D000
         // when the card takes E000.
         setenv("IMGPC_TARGA", "16,2F0,D000", 1);
         attach_test_card();
         targa_board_install_config(16, 0x2F0, 0xD000);
       },
       "stand-in PC: the TARGA board's window (IMGPC_TARGA=16,2F0,D000) and the EMS page frame (IMGPC_EMS_KB) claim the "
       "same addresses, D0000h-D7FFFh, and no other segment is free for the EMS page frame; change one of the two "
       "settings\n"},
  };
  // Each step begins with use_board, whose restart also drops the card an earlier case attached.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int code = 0;
    EXPECT_EQ(stop_message(c.step, &code), c.message);
    EXPECT_EQ(code, 120);
    dos_set_exit_hook(nullptr);
  }
}

}  // namespace
