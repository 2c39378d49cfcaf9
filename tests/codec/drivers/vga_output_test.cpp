#include "codec/drivers/vga_output.h"

#include <gtest/gtest.h>

#include "codec/codec.h"
#include "core/errors.h"
#include "display/vga/display_settings.h"
#include "display/vga/vga_bios.h"
#include "platform/video/vga.h"
#include "tests/display/adapter_fixture.h"

namespace {

class VgaOutput : public AdapterTest {
 protected:
  void TearDown() override {
    codec_reset();
    AdapterTest::TearDown();
  }
};

// A banked screen whose set-up left no bank routine takes no rows: the
// decoder used to count the rows as shown over a blank screen.
TEST_F(VgaOutput, AScreenThatTakesNoRowsFailsTheWrite) {
  use_board({"vga"});
  ASSERT_EQ(vga_set_bios_mode(0x13), ERR_OK);
  uint8_t pixels[3 * 4] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  uint8_t* rows[] = {pixels};
  codec_vga = CodecVgaOut{CODEC_VGA_GREY, 0, 0, 1, 1, 640, 480, 0, VGA_SCREEN_BANKED};
  EXPECT_EQ(codec_vga_write_rows(rows, 4, 1, CODEC_VGA_TO_SCREEN), ERR_UNSUPPORTED);
  for (uint8_t v : platform::vga().memory) ASSERT_EQ(v, 0);
  codec_vga = CodecVgaOut{CODEC_VGA_GREY, 0, 0, 1, 1, 320, 200, 0, VGA_SCREEN_MODE13};
  EXPECT_EQ(codec_vga_write_rows(rows, 4, 1, CODEC_VGA_TO_SCREEN), ERR_OK);
  EXPECT_EQ(platform::vga().memory[199 * 320], 9);
}

}  // namespace
