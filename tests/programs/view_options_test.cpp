/*
 * Hands single option words, without their slash, to the viewer's option parser and checks what
 * each leaves behind. The parser returns only whether the word was taken; its effects land in
 * shared state, namely the viewer's options, the resolution limit, the current video mode and the
 * TARGA board. The tests therefore reset that state between cases, or rely on it carrying over
 * where the order of options matters.
 */
#include "platform/machine.h"
#include "programs/utilities/view_options.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "display/vga/display_settings.h"
#include "display/targa/targa_driver.h"
#include "platform/screen/console.h"
#include "platform/bus/interrupts.h"
#include "platform/dos/program_exit.h"
#include "programs/utilities/utilities_reset.h"
#include "tests/display/adapter_fixture.h"

namespace {

// Carries the exit code out of the exit hook as an exception.
struct Exited {
  int code;
};

class ViewOptions : public AdapterTest {
 protected:
  void TearDown() override {
    utilities_reset();
    targa_driver_reset();
    unsetenv("IMGPC_TARGA");
    // A hook left in place would throw in a later test that has no handler for it.
    platform::dos_set_exit_hook(nullptr);
    AdapterTest::TearDown();
  }
};

// Numbers are read in 32 bits: /X65537 is out of range rather than 1, and a
// long wait saturates instead of wrapping round to a short one.
TEST_F(ViewOptions, PositionsAndSecondsInTheirRanges) {
  struct Case {
    const char* option;
    OptionResult result;
    int16_t pos_x, pos_y, seconds;
  };
  // A rejected number is still stored: X1025 leaves 1025 in pos_x. Reading skips a leading blank
  // and stops at the first other character, so Y7Z gives 7, and Y without digits gives 0, which is
  // out of range. The unknown Q is taken and changes nothing.
  const Case cases[] = {
      {"X1", OPTION_TAKEN, 1, 0, 99},
      {"X1024", OPTION_TAKEN, 1024, 0, 99},
      {"X0", OPTION_REJECTED, 0, 0, 99},
      {"X1025", OPTION_REJECTED, 1025, 0, 99},
      {"X65537", OPTION_REJECTED, 32767, 0, 99},
      {"X 20", OPTION_TAKEN, 20, 0, 99},
      {"Y-1", OPTION_REJECTED, 0, -1, 99},
      {"Y7Z", OPTION_TAKEN, 0, 7, 99},
      {"Y", OPTION_REJECTED, 0, 0, 99},
      {"T0", OPTION_TAKEN, 0, 0, 0},
      {"T4", OPTION_TAKEN, 0, 0, 4},
      {"T-1", OPTION_REJECTED, 0, 0, -1},
      {"T70000", OPTION_TAKEN, 0, 0, 32767},
      {"T99999999999", OPTION_TAKEN, 0, 0, 32767},
      {"Q", OPTION_TAKEN, 0, 0, 99},
  };
  for (const Case& c : cases) {
    // Brings back the defaults 0, 0 and 99, so each row shows the effect of its own option alone.
    utilities_reset();
    EXPECT_EQ(viewer_parse_option(c.option), c.result) << c.option;
    EXPECT_EQ(viewer_options.pos_x, c.pos_x) << c.option;
    EXPECT_EQ(viewer_options.pos_y, c.pos_y) << c.option;
    EXPECT_EQ(viewer_options.show_seconds, c.seconds) << c.option;
    EXPECT_EQ(viewer_options.view_target, VIEW_TARGET_VGA) << c.option;
  }
}

// /V sets the resolution while the options are read (the first word it
// holds wins); /TA starts the board; the last of them picks the target.
TEST_F(ViewOptions, TheScreenOptionsActAtOnce) {
  use_board({"paradise"});
  struct Case {
    const char* option;
    int16_t index;
    uint8_t mode;  // the Paradise board's
  };
  // V1024V640 selects 640X480 although V1024 is written first, so the place of a word within the
  // option does not decide.
  for (const Case& c : {Case{"V800", VGA_RES_800X600, 0x5C}, Case{"V320", VGA_RES_320X200, 0x13},
                        Case{"V1024V640", VGA_RES_640X480, 0x5F}, Case{"V1024", VGA_RES_1024X768, 0x60}}) {
    EXPECT_EQ(viewer_parse_option(c.option), OPTION_TAKEN);
    EXPECT_EQ(vga_max_resolution, c.index) << c.option;
    // Function 0Fh returns the current mode in AL, which proves that the option has already
    // switched the screen.
    EXPECT_EQ(platform::reg_low(int10(0x0F00).ax), c.mode) << c.option;
  }
  // With no size given, the 1024X768 of the last case above stays in force.
  EXPECT_EQ(viewer_parse_option("V"), OPTION_TAKEN);
  EXPECT_EQ(vga_max_resolution, VGA_RES_1024X768);
  EXPECT_EQ(viewer_parse_option("TA"), OPTION_TAKEN);
  EXPECT_EQ(viewer_options.view_target, VIEW_TARGET_TARGA);
  EXPECT_TRUE(targa_is_open());
  EXPECT_EQ(viewer_parse_option("VX"), OPTION_TAKEN);
  EXPECT_EQ(viewer_options.view_target, VIEW_TARGET_VGA);
}

TEST_F(ViewOptions, ABoardThatDoesNotAnswerEndsTheProgram) {
  setenv("IMGPC_TARGA", "none", 1);
  platform::machine_start();
  // Throwing from the hook brings control back to the test, where a real exit would end the whole
  // test process.
  platform::dos_set_exit_hook([](int code) { throw Exited{code}; });
  platform::console_capture_begin();
  try {
    static_cast<void>(viewer_parse_option("TA32"));
    // Reached only if the parser comes back instead of exiting.
    ADD_FAILURE() << "the option returned";
  } catch (const Exited& e) { EXPECT_EQ(e.code, 0); }
  // The capture ends after the catch, so it is closed whether or not the parser exited.
  EXPECT_EQ(platform::console_capture_end(), "TARGA Initialization error\n\n");
}

}  // namespace
