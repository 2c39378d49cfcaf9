#include "codec/drivers/screen_doors.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codec/codec.h"
#include "codec/containers/output_format.h"
#include "codec/drivers/compress_doors.h"
#include "codec/drivers/decompress_doors.h"
#include "codec/drivers/decompress_driver.h"
#include "core/file_io.h"
#include "core/storage.h"
#include "formats/compress_source.h"
#include "display/vga/display_settings.h"
#include "display/vga/hicolor_state.h"
#include "display/view/svga_mode.h"
#include "display/targa/targa_driver.h"
#include "display/targa/targa_view.h"
#include "display/console/text_console.h"
#include "display/view/vga_view.h"
#include "platform/memory/heap.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen_renderer.h"
#include "platform/screen/targa_picture.h"
#include "platform/video/vga.h"
#include "tests/display/adapter_fixture.h"
#include "tests/support/indexed_records.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tga_bytes.h"

namespace {

const Board kHicolor16{"ati", "", "", "hicolor"};
const Board kHicolor24{"paradise", "", "", "speedstar"};
const Board kSuperVga8{"paradise"};

class ScreenDoors : public AdapterTest {
 protected:
  void TearDown() override {
    unsetenv("IMGPC_TARGA");
    targa_driver_reset();
    codec_reset();
    compress_source_reset();  // the grey files' source record still names their freed storage
    AdapterTest::TearDown();
  }
  // A fresh machine: the adapter, and a board (`none`, or started).
  static void start(const Board& adapter, const std::string& board = "none") {
    setenv("IMGPC_TARGA", board.c_str(), 1);
    use_board(adapter);
    targa_driver_reset();
    codec_reset();
    if (board != "none") { ASSERT_TRUE(targa_open()); }
  }
  // A file of a picture of the size, compressed from a TGA file that stores
  // it top line first or bottom line first (a KORV file keeps that order).
  std::string file(const std::string& name, int width, int height, int16_t format, int16_t qfactor,
                   bool top_down = false, int16_t save_palette = 0) {
    const peers::Rgb picture = peers::test_picture(width, height);
    TgaSpec spec;
    spec.width = static_cast<uint16_t>(width);
    spec.height = static_cast<uint16_t>(height);
    spec.descriptor = top_down ? 0x20 : 0;
    std::string bytes = tga_header(spec);
    for (int i = 0; i < height; ++i) {
      const uint8_t* row = &picture.pixels[size_t{3} * width * (top_down ? i : height - 1 - i)];
      for (int x = 0; x < width; ++x) bytes += {char(row[3 * x + 2]), char(row[3 * x + 1]), char(row[3 * x])};
    }
    const std::string tga = dir_.write(name + ".tga", bytes), path = dir_.file(name);
    EXPECT_EQ(compress_tga_file(tga.c_str(), path.c_str(), format, qfactor, save_palette), ERR_OK);
    return path;
  }
  // A file of a grey picture.
  std::string grey_file(const std::string& name, int width, int height, int16_t format) {
    const std::string path = dir_.file(name);
    BitMap bm;
    make_indexed(bm, width, height, 8, 256);
    for (int i = 0; i < 256; ++i) std::fill_n(&bm.Palette[3 * i], 3, static_cast<uint8_t>(i));
    bm.Flags |= BMF_GREY;
    EXPECT_EQ(compress_bitmap(bm, path.c_str(), format, 20, 0), ERR_OK);
    bitmap_free(bm);
    return path;
  }
  // What painting the file's BitMap decode at (x, y) shows on the screen or the board.
  static platform::ScreenPicture painted(const std::string& path, int16_t code, int16_t x, int16_t y, bool board,
                                         int16_t width = 0, int16_t height = 0) {
    BitMap bm;
    EXPECT_EQ(decompress_to_bitmap(path.c_str(), &bm, code), ERR_OK);
    bm.XPosition = x;
    bm.YPosition = y;
    if (board) EXPECT_EQ(targa_view_bitmap(bm, width, height), 1);
    else EXPECT_EQ(vga_view_bitmap(bm, width, height), ERR_OK);
    bitmap_free(bm);
    platform::ScreenPicture picture = board ? platform::render_targa_picture() : platform::render_screen();
    EXPECT_TRUE(std::any_of(picture.rgb.begin(), picture.rgb.end(), [](uint8_t c) { return c != 0; }));
    return picture;
  }

  ScratchDir dir_;
};

TEST_F(ScreenDoors, PositionsOutsideTheDoorsRangeAndAMissingBoardAreRefused) {
  start(kHicolor16);
  const std::string jfif = file("p.jpg", 64, 48, COMPRESS_FORMAT_JFIF, 20);
  // Refused before the file is looked at.
  EXPECT_EQ(decompress_to_vga("missing.jpg", -1, 0), ERR_BAD_X);
  EXPECT_EQ(decompress_to_vga(jfif.c_str(), 2049, 0), ERR_BAD_X);
  EXPECT_EQ(decompress_to_vga(jfif.c_str(), 0, 2049), ERR_BAD_Y);
  EXPECT_EQ(decompress_to_vga(jfif.c_str(), 2048, 2048), ERR_OK);
  EXPECT_EQ(decompress_to_targa(jfif.c_str(), 0, 0), ERR_UNSUPPORTED);  // no board started
  start(kHicolor16, "8");
  EXPECT_EQ(decompress_to_targa(jfif.c_str(), 0, 0), ERR_BAD_FORMAT);
}

// Without a VGA (an EGA, a CGA, a monochrome adapter, none, or a VGA whose
// BIOS does not say it is one) no file is decoded, on none of the door's
// paths, and the screen is left as it was; a bad position is still told first.
TEST_F(ScreenDoors, WithoutAVgaEveryFileIsRefused) {
  start(kSuperVga8);
  const std::string files[] = {file("c.jpg", 64, 48, COMPRESS_FORMAT_JFIF, 20),
                               file("p.cmp", 64, 48, COMPRESS_FORMAT_KORV, 20, false, 1),
                               grey_file("g.jpg", 16, 16, COMPRESS_FORMAT_JFIF), dir_.file("missing.jpg")};
  for (const char* machine : {"ega", "cga", "mono", "none", "vga-early"}) {
    SCOPED_TRACE(machine);
    start(Board{machine});
    const platform::VgaState& v = platform::vga();
    const std::vector<uint8_t> memory = v.memory;
    const int mode = v.mode == nullptr ? -1 : v.mode->number;
    for (const std::string& f : files) EXPECT_EQ(decompress_to_vga(f.c_str(), 0, 0), ERR_UNSUPPORTED) << f;
    EXPECT_EQ(decompress_to_vga(files[0].c_str(), 2049, 0), ERR_BAD_X);
    EXPECT_EQ(v.memory, memory);
    EXPECT_EQ(v.mode == nullptr ? -1 : v.mode->number, mode);
  }
}

// R, G, B order is the SpeedStar mode's alone: the board, decoded after it
// (and text mode, which hands the board its window again), still takes its
// pixels blue first.
TEST_F(ScreenDoors, TheBoardTakesBlueFirstAfterAnRgbScreen) {
  start(kHicolor24, "32");
  const std::string jfif = file("p.jpg", 64, 48, COMPRESS_FORMAT_JFIF, 20);
  ASSERT_EQ(decompress_to_vga(jfif.c_str(), 0, 0), ERR_OK);
  ASSERT_EQ(vga_hicolor_rgb, 1);
  console_set_video_mode(3, 0);
  ASSERT_EQ(decompress_to_targa(jfif.c_str(), 0, 0), ERR_OK);
  const platform::ScreenPicture shown = platform::render_targa_picture();
  EXPECT_EQ(shown, painted(jfif, DECOMPRESS_DEPTH_24, 0, 0, true));
}

// A machine with a hi-colour adapter but no hi-colour mode at the resolution
// in force reduces the picture to 256 colours rather than refusing it.
TEST_F(ScreenDoors, APictureIsReducedWheneverNoHiColourModeIsOn) {
  for (int16_t index : {VGA_RES_320X200, VGA_RES_1024X768}) {
    SCOPED_TRACE(index);
    start(kHicolor24);
    const std::string korv = file("k.cmp", 200, 150, COMPRESS_FORMAT_KORV, 20);
    vga_set_resolution(index);
    ASSERT_EQ(decompress_to_vga(korv.c_str(), 0, 0), ERR_OK);
    EXPECT_EQ(vga_display_bpp, 8);
    const platform::ScreenPicture shown = platform::render_screen();
    EXPECT_EQ(shown, painted(korv, DECOMPRESS_DEPTH_8, 0, 0, false));
  }
}

// A grey picture is placed by the size of the 8-bit mode set: 640 x 400 for
// the ATI's class-1 mode, 320 x 200 in mode 13h, whose page select does nothing.
TEST_F(ScreenDoors, GreyPicturesArePlacedByTheModeThatWasSet) {
  for (const Board& adapter : {Board{"ati"}, Board{"vga"}}) {
    SCOPED_TRACE(adapter.name);
    start(adapter);
    const std::string grey = grey_file("g.cmp", 180, 120, COMPRESS_FORMAT_KORV);
    ASSERT_EQ(codec_decompress_init(grey), ERR_OK);
    ASSERT_TRUE(codec_driver.korv_flags & KORV_FLAG_GREY);
    vga_set_resolution(VGA_RES_640X350);
    ASSERT_EQ(decompress_to_vga(grey.c_str(), 30, 10), ERR_OK);
    const platform::ScreenPicture shown = platform::render_screen();
    EXPECT_EQ(shown.height, std::string(adapter.name) == "ati" ? 400 : 200);
    EXPECT_EQ(shown, painted(grey, DECOMPRESS_DEPTH_8, 30, 10, false));
  }
}

// A half-height file's stored rows show at the even lines of its full
// height, as the BitMap decode has them; the lines between are the averages
// or repeats of their neighbours.
TEST_F(ScreenDoors, HalfHeightPicturesShowEachStoredRowTwice) {
  for (const std::string& board : {std::string("none"), std::string("32")}) {
    SCOPED_TRACE(board);
    start(kHicolor16, board);
    const std::string half = file("h.cmp", 160, 96, COMPRESS_FORMAT_KORV, 150);
    ASSERT_EQ(board == "none" ? decompress_to_vga(half.c_str(), 0, 0) : decompress_to_targa(half.c_str(), 0, 0),
              ERR_OK);
    const platform::ScreenPicture shown =
        board == "none" ? platform::render_screen() : platform::render_targa_picture();
    const platform::ScreenPicture expected = painted(half, DECOMPRESS_DEPTH_24, 0, 0, board != "none");
    ASSERT_EQ(shown.rgb.size(), expected.rgb.size());
    const size_t row = size_t{3} * shown.width;
    double odd_error = 0;
    for (int line = 0; line < 96; ++line) {
      const size_t at = (shown.height - 1 - line) * row;
      if (line % 2 == 0) {
        EXPECT_TRUE(std::equal(&shown.rgb[at], &shown.rgb[at + 3 * 160], &expected.rgb[at])) << line;
        continue;
      }
      for (size_t i = at; i < at + 3 * 160; ++i) odd_error += std::abs(shown.rgb[i] - expected.rgb[i]);
    }
    EXPECT_LT(odd_error / (48 * 3 * 160), 6.0);
    EXPECT_TRUE(std::equal(shown.rgb.begin(), shown.rgb.end() - 96 * row, expected.rgb.begin()));
  }
}

// Through the palette stage a picture taller than the screen shows its
// bottom lines, whichever line its file stores first: what painting the
// bottom 480 lines of its BitMap decode shows.
TEST_F(ScreenDoors, ATallPaletteKorvShowsItsBottomLines) {
  for (bool top_down : {true, false}) {
    SCOPED_TRACE(top_down ? "top line first" : "bottom line first");
    start(kSuperVga8);
    const std::string tall = file("tall.cmp", 300, 640, COMPRESS_FORMAT_KORV, 20, top_down, 1);
    ASSERT_EQ(decompress_to_vga(tall.c_str(), 40, 0), ERR_OK);
    const platform::ScreenPicture shown = platform::render_screen();
    start(kSuperVga8);
    BitMap bm, bottom;
    ASSERT_EQ(decompress_to_bitmap(tall.c_str(), &bm, DECOMPRESS_DEPTH_8), ERR_OK);
    make_bottom_left(bm, 300, 480, bottom);
    bitmap_free(bm);
    bottom.XPosition = 40;
    ASSERT_EQ(vga_view_bitmap(bottom, 0, 0), ERR_OK);
    bitmap_free(bottom);
    EXPECT_EQ(shown, platform::render_screen());
  }
}

// A picture larger than the board is reduced to 512 x 480 whatever its
// sampling (MCUs 8 x 8, 16 x 8, 16 x 16), as the board's scaled view of its
// BitMap decode.
TEST_F(ScreenDoors, TheBoardReducesEverySampling) {
  for (int16_t qfactor : std::initializer_list<int16_t>{2, 20, 60}) {
    SCOPED_TRACE(qfactor);
    start(kSuperVga8, "16");
    const std::string big = file("big.cmp", 1024, 768, COMPRESS_FORMAT_KORV, qfactor);
    ASSERT_EQ(decompress_to_targa(big.c_str(), 0, 0), ERR_OK);
    const platform::ScreenPicture shown = platform::render_targa_picture();
    EXPECT_EQ(shown, painted(big, DECOMPRESS_DEPTH_24, 0, 0, true, 512, 480));
  }
}

// The screen's sinks, display memory (the board) and the VGA output stage
// (a palette KORV file on an 8-bit screen), stopped by Esc after the first
// band: ERR_ABORTED, the codec idle, nothing leaked; the next run shows the
// whole picture as a run that was never stopped does.
TEST_F(ScreenDoors, AnAbortHalfWayEndsEachScreenSinkCleanly) {
  for (bool board : {true, false}) {
    SCOPED_TRACE(board ? "display memory" : "VGA output stage");
    start(board ? kHicolor24 : kSuperVga8, board ? "32" : "none");
    const std::string path = file("a.cmp", 200, 150, COMPRESS_FORMAT_KORV, 20, false, board ? 0 : 1);
    auto run = [&] { return board ? decompress_to_targa(path.c_str(), 0, 0) : decompress_to_vga(path.c_str(), 0, 0); };
    ASSERT_EQ(run(), ERR_OK);
    const platform::ScreenPicture whole = board ? platform::render_targa_picture() : platform::render_screen();
    const size_t live = platform::heap_live_count();
    codec_esc_abort = 1;
    platform::keyboard_set_script("\x1b");
    EXPECT_EQ(run(), ERR_ABORTED);
    codec_esc_abort = 0;
    EXPECT_EQ(codec_active, CODEC_IDLE);
    EXPECT_EQ(platform::heap_live_count(), live);
    ASSERT_EQ(run(), ERR_OK);
    EXPECT_EQ(board ? platform::render_targa_picture() : platform::render_screen(), whole);
  }
}

}  // namespace
