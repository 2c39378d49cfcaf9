/*
 * Runs the viewer's main function inside the test process and compares its exit status and
 * complete output for a missing source, bad options and a batch of files. The fixture restarts the
 * simulated machine and resets the display modules around each test, because their state outlives
 * a single run. The batch test also records the interrupts issued during the run and recovers from
 * them the order of the video modes, which the printed text cannot show.
 */
#include "platform/machine.h"
#include "programs/utilities/view_main.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codec/codec.h"
#include "codec/containers/output_format.h"
#include "codec/drivers/compress_doors.h"
#include "core/storage.h"
#include "display/vga/display_settings.h"
#include "display/vga/hicolor_state.h"
#include "display/svga/svga_bank.h"
#include "display/svga/vga_detect.h"
#include "platform/bus/interrupts.h"
#include "programs/utilities/batch.h"
#include "tests/programs/program_fixture.h"
#include "tests/support/indexed_records.h"
#include "tests/support/scratch_dir.h"

namespace {

const std::string kTitle = "\nDOS - File to screen software deompression utility Version 4.0\n";
// Compared byte for byte, so spelling, spacing and line ends must agree with what the program
// prints.
const std::string kUsage =
    "USEAGE: IMGVIEW <source file> [/option1] [/option2] [/option3] [/option4]\n\n"
    "<source file> is any KORV, JFIF, or JTIF compressed file formats\n"
    "              or TGA, TIFF, PCX, GIF, BMP image file formats\n"
    "[option1] /TA for TARGA16, TARGA24, or TARGA32\n"
    " or       /V320  display to FAST SUPER VGA 320X200\n"
    "          /V640  display to FAST SUPER VGA 640X480\n"
    "          /V800  display to FAST SUPER VGA 800X600\n"
    "          /V1024 display to FAST SUPER VGA 1024X768\n"
    "[option2] /T# number of seconds to keep image displayed on the screen\n"
    "[option3] /X# the X (horizontal) position of the image displayed on the screen\n"
    "[option4] /Y# the Y (vertical) position of the image displayed on the screen\n\n"
    "EXAMPLE IMGVIEW *.* /T4 /X20 /Y20\n"
    "Will display all image files to the VGA/SuperVGA screen at the best resolution\nfor the selected image file\n";

class ViewMain : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // Cleared before the machine starts, so that a setting from the caller's environment does not
    // choose the adapter.
    unsetenv("IMGPC_VIDEO");
    platform::machine_start();
    forget_display();
  }
  // The machine is started again before the display state is dropped, the same order as in SetUp,
  // so the next test inherits neither.
  void TearDown() override {
    ProgramTest::TearDown();
    codec_reset();
    platform::machine_start();
    forget_display();
  }
  static void forget_display() {
    vga_detect_reset();
    svga_bank_reset();
    display_settings_reset();
    hicolor_state_reset();
  }
  static ProgramRun view(const std::vector<std::string>& arguments) { return run(viewer_main, "IMGVIEW", arguments); }
  // A KORV or JFIF file of the test picture.
  static void picture_file(const std::string& path, int16_t format, int width) {
    // The bitmap belongs to this function, which frees it once the file is written. The function
    // returns void because ASSERT_EQ needs that.
    BitMap bm;
    make_rgb(bm, peers::test_picture(width, 60), COLOR_ORDER_BGR);
    ASSERT_EQ(compress_bitmap(bm, path.c_str(), format, 20, 0), ERR_OK);
    bitmap_free(bm);
  }
};

TEST_F(ViewMain, WithoutASourceTheUsageText) {
  const ProgramRun r = view({});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, kTitle + kUsage);
}

TEST_F(ViewMain, ABadOptionGivesTheUsageTextAndItsName) {
  // Positions run from 1 to 1024, so 0 and 1025 fall just outside. 65537 would pass as 1 if it
  // were cut to 16 bits.
  for (const char* option : {"/X0", "/x1025", "/Y-1", "/T-1", "/X65537"}) {
    // The bad option stands between good ones, which shows that the message names the one at fault
    // and not the first or last. It is printed in capitals: /x1025 comes back as /X1025.
    const ProgramRun r = view({"*.*", "/T4", option, "/X20"});
    EXPECT_EQ(r.status, 0) << option;
    EXPECT_EQ(r.output, kTitle + kUsage + "\n\nBAD COMMAND " + batch_upper_case(option) + "\n") << option;
  }
}

// Every file has its line; one that is no image, and one whose view fails,
// their error lines; between the pictures the text mode the program started
// in is set again, so the messages are read on the text screen.
TEST_F(ViewMain, EachFileIsShownBetweenTextScreens) {
  ScratchDir dir;
  picture_file(dir.file("a.cmp"), COMPRESS_FORMAT_KORV, 80);
  picture_file(dir.file("b.jpg"), COMPRESS_FORMAT_JFIF, 90);
  // The length is passed because the data holds zero bytes. This file gets as far as its viewing
  // line and then fails, whereas d.txt is refused without one.
  dir.write("c.jpg", std::string("\xFF\xD8\xFF\xC0\x00\x0B\x08\x00\x10\x00\x10\x01", 12));
  dir.write("d.txt", "not an image\n");
  // The pattern *.* is relative, so the scratch directory has to be current before the viewer
  // runs.
  std::filesystem::current_path(dir.path());
  platform::interrupt_trace_start();
  const ProgramRun r = view({"*.*", "/T0"});
  const std::vector<platform::InterruptCall> calls = platform::interrupt_trace_stop();
  EXPECT_EQ(r.status, 18);
  EXPECT_EQ(r.output, kTitle + "Viewing image file a.cmp to VGA screen" + kTitle +
                          "Viewing image file b.jpg to VGA screen" + kTitle + "Viewing image file c.jpg to VGA screen" +
                          kTitle + "ERROR -34 VIEWING IMAGE FILE c.jpg\n" + kTitle +
                          "ERROR -9 VIEWING IMAGE FILE d.txt\nIMGVIEW: error opening file d.txt\n\a");
  // The modes set, in order: the text mode before every file's first line and after it.
  std::vector<uint16_t> modes;
  // Interrupt 10h with 0 in AH sets the mode given in AL. Bit 7 of AL only asks for display memory
  // to be kept, so it is masked off: 83h counts as mode 3.
  for (const platform::InterruptCall& c : calls)
    if (c.vector == 0x10 && platform::reg_high(c.ax) == 0) modes.push_back(platform::reg_low(c.ax) & 0x7F);
  // Stops the test here if no mode was set, since back() must not be called on an empty vector.
  ASSERT_FALSE(modes.empty());
  EXPECT_EQ(modes.back(), 3);
  int pictures = 0;
  // Counts each unbroken run of graphics modes as one picture. With the modes 3, 13h, 3 the
  // picture starts at i = 1 and end stops at 2.
  for (size_t i = 0; i < modes.size(); ++i) {
    if (modes[i] == 3) continue;
    ++pictures;
    // A picture's modes end with the text mode, and no picture starts without it.
    size_t end = i;
    while (end < modes.size() && modes[end] != 3) ++end;
    EXPECT_LT(end, modes.size());
    EXPECT_TRUE(i > 0 && modes[i - 1] == 3);
    // Leaves i on the closing text mode. The loop then steps past it, and the next picture finds
    // that same mode 3 just before it.
    i = end;
  }
  EXPECT_EQ(pictures, 3);  // the failed view had set its mode too
}

}  // namespace
