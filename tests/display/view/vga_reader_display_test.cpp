#include "display/view/vga_reader_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/storage.h"
#include "display/vga/display_settings.h"
#include "formats/reader_contract.h"
#include "formats/tga/tga.h"
#include "platform/video/vga.h"
#include "tests/display/adapter_fixture.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tga_bytes.h"

using namespace platform;

namespace {

class VgaReaderDisplay : public AdapterTest {
 protected:
  void TearDown() override {
    reader_display_reset();
    AdapterTest::TearDown();
  }
  // A top-down 24-bit TGA of 4 x 2 pixels, each B, G, R of its own.
  std::string tga24() {
    TgaSpec spec;
    spec.width = 4;
    spec.height = 2;
    spec.descriptor = 0x20;
    std::string body;
    for (int i = 0; i < 8; ++i) body += std::string{char(10 + i), char(100 + i), char(200 + i)};
    return dir_.write("rgb.tga", tga_header(spec) + body);
  }
  ScratchDir dir_;
};

// Without a hi-colour mode a 24-bit image cannot be shown: a load to the
// screen alone fails after the 8-bit mode is set; with the record as a
// target the image is loaded and not shown.
TEST_F(VgaReaderDisplay, ADeepImageWithoutHicolorIsOnlyLoaded) {
  use_board({"paradise"});
  vga_reader_display_install();
  const std::string path = tga24();
  BitMap bm;
  EXPECT_EQ(tga_load_vga(path.c_str(), bm, LOAD_TO_VGA, STORE_ANY, 0, 0), ERR_TOO_MANY_COLORS);
  EXPECT_EQ(vga().mode->number, 0x5F);
  EXPECT_EQ(tga_load_vga(path.c_str(), bm, LOAD_TO_VGA | LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_OK);
  EXPECT_TRUE(bm.Flags & BMF_ALLOCATED);
  for (uint8_t v : vga().memory) ASSERT_EQ(v, 0);
  bitmap_free(bm);
}

// With one, the rows land as they are read, at the screen's bottom left,
// R, G, B; the record gets a description and no storage.
TEST_F(VgaReaderDisplay, RowsAreShownAsTheyAreRead) {
  use_board({"paradise", "", "", "speedstar"});
  vga_reader_display_install();
  const std::string path = tga24();
  BitMap bm;
  ASSERT_EQ(tga_load_vga(path.c_str(), bm, LOAD_TO_VGA, STORE_ANY, 0, 0), ERR_OK);
  EXPECT_FALSE(bm.Flags & BMF_ALLOCATED);
  EXPECT_EQ(vga().mode->kind, ModeKind::kDirect24);
  for (int line = 0; line < 2; ++line) {
    const uint8_t* row = vga().memory.data() + (478 + line) * 640 * 3;
    for (int x = 0; x < 4; ++x) {
      int i = line * 4 + x;
      EXPECT_EQ(std::vector<uint8_t>(row + 3 * x, row + 3 * x + 3),
                (std::vector<uint8_t>{uint8_t(200 + i), uint8_t(100 + i), uint8_t(10 + i)}))
          << line << "," << x;
    }
  }
}

}  // namespace
