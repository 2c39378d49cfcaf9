// Machines without a VGA: every way of showing a picture on the VGA screen
// (the file viewers, the BitMap view, a reader's direct load) answers
// ERR_UNSUPPORTED and leaves the screen as it was, where it used to answer 1
// with nothing shown.
#include "display/view/vga_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/storage.h"
#include "display/vga/display_settings.h"
#include "display/view/vga_reader_display.h"
#include "display/view/vga_view.h"
#include "display/view/view_file.h"
#include "formats/bmp/bmp_writer.h"
#include "formats/gif/gif_writer.h"
#include "formats/pcx/pcx_writer.h"
#include "formats/reader_contract.h"
#include "formats/tga/tga.h"
#include "formats/tga/tga_writer.h"
#include "formats/tiff/tiff_writer.h"
#include "platform/video/vga.h"
#include "tests/display/adapter_fixture.h"
#include "tests/support/indexed_records.h"
#include "tests/support/scratch_dir.h"

namespace {

// EGA, CGA and MDA, no adapter at all, and a VGA whose BIOS lacks the display
// combination call (so the library cannot tell it is one).
const char* const kNoVga[] = {"ega", "cga", "mono", "none", "vga-early"};

// What a view could change: the BIOS mode and video memory.
struct ScreenState {
  int mode;
  std::vector<uint8_t> memory;
  bool operator==(const ScreenState&) const = default;
};

ScreenState screen_state() {
  const platform::VgaState& v = platform::vga();
  return {v.mode == nullptr ? -1 : v.mode->number, v.memory};
}

using FileViewer = ErrorCode (*)(const char*, int16_t, int16_t, int16_t, int16_t);

struct ViewerFile {
  FileViewer viewer;
  const char* name;
};

class VgaScreen : public AdapterTest {
 protected:
  void TearDown() override {
    bitmap_free(indexed_);
    bitmap_free(rgb_);
    reader_display_reset();
    AdapterTest::TearDown();
  }
  // A file in every format the viewers read, and a 24-bit TGA file; records of 8 and 24 bits.
  void make_files() {
    make_indexed(indexed_, 40, 30, 8, 256);
    make_rgb(rgb_, peers::test_picture(40, 30), COLOR_ORDER_BGR);
    ASSERT_EQ(tga_save(dir_.file("a.tga").c_str(), indexed_, 8), ERR_OK);
    ASSERT_EQ(tga_save(dir_.file("deep.tga").c_str(), rgb_, 24), ERR_OK);
    ASSERT_EQ(tif_save(dir_.file("a.tif").c_str(), rgb_, 24), ERR_OK);
    ASSERT_EQ(gif_save(dir_.file("a.gif").c_str(), indexed_, 8), ERR_OK);
    ASSERT_EQ(pcx_save(dir_.file("a.pcx").c_str(), indexed_, 8), ERR_OK);
    ASSERT_EQ(bmp_save(dir_.file("a.bmp").c_str(), rgb_, 24, 1), ERR_OK);
  }
  ScratchDir dir_;
  BitMap indexed_, rgb_;
};

TEST_F(VgaScreen, OnlyAVgaHasAScreenForPictures) {
  EXPECT_TRUE(vga_screen_type_shows(VGA_SCREEN_BANKED));
  EXPECT_TRUE(vga_screen_type_shows(VGA_SCREEN_MODE13));
  EXPECT_FALSE(vga_screen_type_shows(VGA_SCREEN_EGA));
  EXPECT_FALSE(vga_screen_type_shows(0));
  for (const char* machine : {"vga", "paradise", "tseng4000", "xga", "vesa"}) {
    use_board({machine});
    EXPECT_TRUE(vga_screen_present()) << machine;
  }
  for (const char* machine : kNoVga) {
    use_board({machine});
    EXPECT_FALSE(vga_screen_present()) << machine;
  }
}

// Files that load well, at their own size (the direct way where it applies)
// and at another (the BitMap way); a missing file is refused as well, since
// nothing is read.
TEST_F(VgaScreen, WithoutAVgaEveryViewIsRefusedAndTheScreenStaysAsItWas) {
  make_files();
  const ViewerFile views[] = {{view_tga_on_vga, "a.tga"},      {view_tga_on_vga, "deep.tga"},
                              {view_tif_on_vga, "a.tif"},      {view_gif_on_vga, "a.gif"},
                              {view_pcx_on_vga, "a.pcx"},      {view_bmp_on_vga, "a.bmp"},
                              {view_tga_on_vga, "missing.tga"}};
  for (const char* machine : kNoVga) {
    SCOPED_TRACE(machine);
    use_board({machine});
    const ScreenState before = screen_state();
    for (const ViewerFile& v : views) {
      SCOPED_TRACE(v.name);
      const std::string path = dir_.file(v.name);
      EXPECT_EQ(v.viewer(path.c_str(), 0, 0, 0, 0), ERR_UNSUPPORTED);
      EXPECT_EQ(v.viewer(path.c_str(), 320, 200, 10, 10), ERR_UNSUPPORTED);
    }
    EXPECT_EQ(vga_view_bitmap(indexed_, 0, 0), ERR_UNSUPPORTED);
    EXPECT_EQ(vga_view_bitmap(rgb_, 100, 80), ERR_UNSUPPORTED);  // not ERR_TOO_MANY_COLORS: no VGA at all
    vga_reader_display_install();
    BitMap loaded;
    const std::string tga = dir_.file("a.tga");
    EXPECT_EQ(tga_load_vga(tga.c_str(), loaded, LOAD_TO_VGA, STORE_ANY, 0, 0), ERR_UNSUPPORTED);
    EXPECT_EQ(tga_load_vga(tga.c_str(), loaded, LOAD_TO_VGA | LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_UNSUPPORTED);
    EXPECT_FALSE(loaded.Flags & BMF_ALLOCATED);
    EXPECT_EQ(screen_state(), before);
  }
}

// The same calls on a plain VGA still show (mode 13h), and a reader's load
// to the BitMap alone needs no screen.
TEST_F(VgaScreen, APlainVgaStillShows) {
  make_files();
  use_board({"vga"});
  const std::string tga = dir_.file("a.tga");
  EXPECT_EQ(view_tga_on_vga(tga.c_str(), 0, 0, 0, 0), ERR_OK);
  EXPECT_EQ(platform::vga().mode->number, 0x13);
  EXPECT_EQ(vga_view_bitmap(indexed_, 0, 0), ERR_OK);
  EXPECT_EQ(vga_view_bitmap(rgb_, 0, 0), ERR_TOO_MANY_COLORS);
  use_board({"ega"});
  BitMap loaded;
  EXPECT_EQ(tga_load_vga(tga.c_str(), loaded, LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_OK);
  bitmap_free(loaded);
}

}  // namespace
