// KORV, JFIF and JTIF files shown by the decompress-to-screen doors: on every
// path the frame file equals what painting the same file's BitMap decode
// shows, and the picture on it is what djpeg decodes (or the source, for
// KORV files) within a PSNR bound; a picture stored top-down and the same
// picture stored bottom-up give the same frame; rows across the bank window's
// end and MCUs across the screen's right edge land in their own line; the
// board reduces, clips and places pictures as its door says.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "codec/codec.h"
#include "codec/containers/jfif_writer.h"
#include "codec/containers/output_format.h"
#include "codec/drivers/compress_doors.h"
#include "codec/drivers/decompress_doors.h"
#include "codec/drivers/screen_doors.h"
#include "core/errors.h"
#include "core/storage.h"
#include "display/vga/display_settings.h"
#include "display/view/svga_mode.h"
#include "display/targa/targa_driver.h"
#include "display/targa/targa_view.h"
#include "display/view/vga_view.h"
#include "platform/screen/screen.h"
#include "tests/display/adapter_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/indexed_records.h"
#include "tests/support/peer_tools.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/screen_frames.h"

namespace {

const Board kHicolor16{"ati", "", "", "hicolor"};
const Board kHicolor24{"paradise", "", "", "speedstar"};
const Board kSuperVga8{"paradise"};
const Board kPlainVga{"vga"};

constexpr int16_t kQfactor = 20;

size_t lit_pixels(const peers::Rgb& picture) {
  size_t n = 0;
  for (size_t i = 0; i < picture.pixels.size(); i += 3)
    n += picture.pixels[i] != 0 || picture.pixels[i + 1] != 0 || picture.pixels[i + 2] != 0;
  return n;
}

// Rows constant in stripes of 16 lines: every sampling codes the same MCU
// rows whichever line the file stores first.
peers::Rgb striped_picture(int width, int height) {
  peers::Rgb p = peers::test_picture(width, height);
  for (int y = 0; y < height; ++y)
    std::memcpy(&p.pixels[size_t{3} * y * width], &p.pixels[size_t{3} * (y / 16 * 16) * width], size_t{3} * width);
  return p;
}

class ScreenDoorsInterop : public AdapterTest {
 protected:
  void TearDown() override {
    platform::screen_reset();
    unsetenv("IMGPC_FRAMES");
    unsetenv("IMGPC_TARGA");
    targa_driver_reset();
    codec_reset();
    AdapterTest::TearDown();
  }

  // A fresh machine with the adapter and the board (`none`, or started),
  // its frames going to a directory of their own.
  void start(const Board& adapter, const std::string& board = "none") {
    frames_ = dir_.file("frames" + std::to_string(++runs_));
    setenv("IMGPC_FRAMES", frames_.c_str(), 1);
    setenv("IMGPC_TARGA", board.c_str(), 1);
    platform::screen_reset();
    use_board(adapter);
    targa_driver_reset();
    codec_reset();
    if (board != "none") { ASSERT_TRUE(targa_open()); }
  }
  // The screen's (or the board's) frame at a wait, as Pillow reads it.
  peers::Rgb frame(bool board = false) {
    platform::screen_wait_point();
    peers::Rgb picture;
    EXPECT_TRUE(pillow_decode(frames_ + (board ? "/0001-targa.png" : "/0001.png"), &picture));
    return picture;
  }

  // What painting the file's BitMap decode at (x, y) shows: at 24 bits, or
  // 8 (reduced to 256 colours, or the file's palette).
  peers::Rgb painted(const Board& adapter, const std::string& board, const std::string& file, int16_t code, int16_t x,
                     int16_t y, int16_t width = 0, int16_t height = 0) {
    start(adapter, board);
    BitMap bm;
    EXPECT_EQ(decompress_to_bitmap(file.c_str(), &bm, code), ERR_OK);
    bm.XPosition = x;
    bm.YPosition = y;
    if (board == "none") EXPECT_EQ(vga_view_bitmap(bm, width, height), ERR_OK);
    else EXPECT_EQ(targa_view_bitmap(bm, width, height), 1);
    bitmap_free(bm);
    peers::Rgb picture = frame(board != "none");
    EXPECT_GT(lit_pixels(picture), 0u);
    return picture;
  }
  peers::Rgb by_vga_door(const Board& adapter, const std::string& file, int16_t x, int16_t y) {
    start(adapter);
    EXPECT_EQ(decompress_to_vga(file.c_str(), x, y), ERR_OK);
    return frame();
  }
  peers::Rgb by_board_door(const std::string& board, const std::string& file, int16_t x, int16_t y) {
    start(kSuperVga8, board);
    EXPECT_EQ(decompress_to_targa(file.c_str(), x, y), ERR_OK);
    return frame(true);
  }

  // Files made by the peers and by the compress doors.
  std::string plasma(const std::string& name, int width, int height) {
    const std::string path = dir_.file(name + ".ppm");
    EXPECT_TRUE(peers::run(std::string(peers::kConvert) + " -size " + std::to_string(width) + "x" +
                           std::to_string(height) + " -seed 7 plasma:fractal -blur 0x1 -depth 8 " + path));
    return path;
  }
  std::string cjpeg(const std::string& name, const std::string& ppm, const std::string& flags = "") {
    const std::string path = dir_.file(name + ".jpg");
    EXPECT_TRUE(peers::run("cjpeg -quality 90 " + flags + " " + ppm + " > " + path));
    return path;
  }
  // A TGA file of a picture, stored bottom line first or top line first, grey or in colour.
  std::string tga(const std::string& name, const std::string& ppm, bool top_down, bool grey = false) {
    const std::string path = dir_.file(name + ".tga");
    EXPECT_TRUE(peers::python("from PIL import Image\nImage.open('" + ppm + "')" + (grey ? ".convert('L')" : "") +
                              ".save('" + path + "', orientation=" + (top_down ? "1" : "-1") + ")\n"));
    return path;
  }
  std::string compressed(const std::string& name, const std::string& tga_file, int16_t format, int16_t save_palette = 0,
                         int16_t qfactor = kQfactor) {
    const std::string path = dir_.file(name + (format == COMPRESS_FORMAT_KORV ? ".cmp" : ".jpg"));
    EXPECT_EQ(compress_tga_file(tga_file.c_str(), path.c_str(), format, qfactor, save_palette), ERR_OK);
    return path;
  }
  peers::Rgb djpeg(const std::string& file) {
    const std::string out = file + ".djpeg.ppm";
    peers::Rgb picture;
    EXPECT_TRUE(peers::run("djpeg -ppm " + file + " > " + out) && peers::read_pnm(out, &picture));
    return picture;
  }
  static peers::Rgb read(const std::string& ppm) {
    peers::Rgb picture;
    EXPECT_TRUE(peers::read_pnm(ppm, &picture));
    return picture;
  }

  ScratchDir dir_;
  std::string frames_;
  int runs_ = 0;
};

// Each path, with a picture that fits its screen: the door's frame is the
// painted BitMap decode's, and the picture is the peer's decode (or the
// source) as the display keeps it, within a bound for the codec's and the
// reduction's differences.
TEST_F(ScreenDoorsInterop, EachPathShowsWhatItsBitMapDecodeShows) {
  const std::string full = plasma("full", 640, 480), part = plasma("part", 400, 300), small = plasma("small", 200, 150);
  const std::string jfif_full = cjpeg("full", full), jfif_part = cjpeg("part", part);
  const std::string grey = cjpeg("grey", small, "-grayscale");
  const std::string grey_tga = tga("grey", small, false, true);
  const std::string grey_korv = compressed("greyk", grey_tga, COMPRESS_FORMAT_KORV);
  peers::Rgb grey_source;
  ASSERT_TRUE(pillow_decode(grey_tga, &grey_source));
  const std::string palette_korv = compressed("palk", tga("part", part, false), COMPRESS_FORMAT_KORV, 1);
  struct Case {
    const char* name;
    Board adapter;
    std::string file;
    int16_t code;  // of the BitMap decode
    int16_t x, y;
    peers::Rgb expected;  // the picture as its display keeps it
    double bound;         // dB
  };
  const Case cases[] = {
      {"hi-colour 16 bits, the whole screen", kHicolor16, jfif_full, DECOMPRESS_DEPTH_24, 0, 0,
       as_shown(djpeg(jfif_full), 16), 34},
      {"hi-colour 24 bits", kHicolor24, jfif_part, DECOMPRESS_DEPTH_24, 100, 50, djpeg(jfif_part), 36},
      {"grey JFIF on a plain VGA", kPlainVga, grey, DECOMPRESS_DEPTH_8, 0, 0, djpeg(grey), 36},
      {"grey KORV on a plain VGA", kPlainVga, grey_korv, DECOMPRESS_DEPTH_8, 60, 20, grey_source, 30},
      {"KORV with its palette", kSuperVga8, palette_korv, DECOMPRESS_DEPTH_8, 30, 40, read(part), 26},
      {"JFIF reduced to 256 colours", kSuperVga8, jfif_part, DECOMPRESS_DEPTH_8, 0, 0, djpeg(jfif_part), 26},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const peers::Rgb shown = by_vga_door(c.adapter, c.file, c.x, c.y);
    EXPECT_TRUE(same_picture(shown, painted(c.adapter, "none", c.file, c.code, c.x, c.y)));
    const peers::Rgb picture = region(shown, c.x, c.y, c.expected.width, c.expected.height);
    EXPECT_TRUE(rest_untouched(shown, c.x, c.y, c.expected.width, c.expected.height));
    const double db = peers::psnr(c.expected, picture);
    std::cout << c.name << ": " << db << " dB against the peer's decode\n";
    EXPECT_GE(db, c.bound);
  }
  for (const char* board : {"16", "32"}) {
    SCOPED_TRACE(std::string("a ") + board + "-bit board");
    const peers::Rgb shown = by_board_door(board, jfif_part, 20, 30);
    EXPECT_TRUE(same_picture(shown, painted(kSuperVga8, board, jfif_part, DECOMPRESS_DEPTH_24, 20, 30)));
    const peers::Rgb peer = djpeg(jfif_part);
    const double db = peers::psnr(std::string(board) == "16" ? as_shown(peer, 16) : peer,
                                  region(shown, 20, 30, peer.width, peer.height));
    std::cout << "board " << board << ": " << db << " dB against djpeg\n";
    EXPECT_GE(db, 34);
  }
}

// The same picture stored top line first and bottom line first shows the
// same on every path; the board's reduction drops the same lines of both.
TEST_F(ScreenDoorsInterop, TopDownAndBottomUpFilesShowTheSame) {
  const std::string ppm = dir_.file("striped.ppm");
  ASSERT_TRUE(peers::write_ppm(ppm, striped_picture(336, 208)));
  const std::string big = dir_.file("striped_big.ppm");
  ASSERT_TRUE(peers::write_ppm(big, striped_picture(1024, 768)));
  // Our JFIF files store the top line first; one of the system's that
  // stores the bottom line first: the flipped picture, so signed.
  const auto bottom_up_jfif = [&](const std::string& source) {
    const std::string flipped = dir_.file("flipped.ppm");
    EXPECT_TRUE(peers::run("pnmflip -tb " + source + " > " + flipped));
    const std::string top_first = compressed("flipped", tga("flipped", flipped, true), COMPRESS_FORMAT_JFIF);
    std::string bytes = file_bytes<std::string>(top_first);
    const size_t at = bytes.find(JFIF_SIGNATURE_TOP_DOWN);
    EXPECT_NE(at, std::string::npos);
    bytes.replace(at, JFIF_SIGNATURE_BOTTOM_UP.size(), JFIF_SIGNATURE_BOTTOM_UP);
    return dir_.write("bottom_up.jpg", bytes);
  };
  struct Pair {
    const char* name;
    int16_t format, palette;
    bool grey;
    std::string source;
  };
  const Pair pairs[] = {
      {"KORV", COMPRESS_FORMAT_KORV, 0, false, ppm},       {"KORV with a palette", COMPRESS_FORMAT_KORV, 1, false, ppm},
      {"grey KORV", COMPRESS_FORMAT_KORV, 0, true, ppm},   {"JFIF", COMPRESS_FORMAT_JFIF, 0, false, ppm},
      {"large KORV", COMPRESS_FORMAT_KORV, 0, false, big},
  };
  int n = 0;
  for (const Pair& p : pairs) {
    const std::string tag = std::to_string(++n);
    const std::string down = compressed("down" + tag, tga("down" + tag, p.source, true, p.grey), p.format, p.palette);
    std::string up = compressed("up" + tag, tga("up" + tag, p.source, false, p.grey), p.format, p.palette);
    if (p.format == COMPRESS_FORMAT_JFIF) up = bottom_up_jfif(p.source);
    for (const Board& adapter : {kHicolor16, kSuperVga8, kPlainVga}) {
      SCOPED_TRACE(std::string(p.name) + " on " + adapter.name + " " + adapter.variant);
      const peers::Rgb a = by_vga_door(adapter, up, 8, 5), b = by_vga_door(adapter, down, 8, 5);
      EXPECT_GT(lit_pixels(a), 0u);
      EXPECT_TRUE(same_picture(a, b));
    }
    for (int16_t at : std::initializer_list<int16_t>{0, 10}) {
      SCOPED_TRACE(std::string(p.name) + " on the board at " + std::to_string(at));
      const peers::Rgb a = by_board_door("16", up, at, at), b = by_board_door("16", down, at, at);
      EXPECT_GT(lit_pixels(a), 0u);
      EXPECT_TRUE(same_picture(a, b));
    }
  }
}

// On the 16-bit 640-wide screen a line is 1280 bytes, so line 51 runs past
// the first bank's end 256 bytes in; a picture at x 100 reaching past the
// right edge has an MCU across it, and one at x 0 wider than the screen MCUs
// past it: none may spill into the next line.
TEST_F(ScreenDoorsInterop, BankEndsAndTheRightEdgeKeepEveryLineInItsPlace) {
  const std::string wide = plasma("wide", 600, 200);
  const std::string up = compressed("wide", tga("wide", wide, false), COMPRESS_FORMAT_KORV);
  const std::string down = cjpeg("wide", wide);
  for (const std::string& file : {up, down}) {
    for (int16_t y : std::initializer_list<int16_t>{0, 270}) {
      SCOPED_TRACE(file + " at y " + std::to_string(y));
      const peers::Rgb shown = by_vga_door(kHicolor16, file, 100, y);
      EXPECT_TRUE(same_picture(shown, painted(kHicolor16, "none", file, DECOMPRESS_DEPTH_24, 100, y)));
      EXPECT_EQ(lit_pixels(region(shown, 0, 0, 100, 480)), 0u);
      EXPECT_EQ(lit_pixels(shown), lit_pixels(region(shown, 100, y, 540, 200)));
    }
  }
  const std::string wider = compressed("wider", tga("wider", plasma("wider", 700, 96), false), COMPRESS_FORMAT_KORV);
  const peers::Rgb shown = by_vga_door(kHicolor16, wider, 0, 0);
  BitMap bm;
  ASSERT_EQ(decompress_to_bitmap(wider.c_str(), &bm, DECOMPRESS_DEPTH_24), ERR_OK);
  const peers::Rgb decoded = record_picture(bm);
  bitmap_free(bm);
  peers::Rgb left{640, 96, {}};
  for (int y = 0; y < 96; ++y)
    left.pixels.insert(left.pixels.end(), &decoded.pixels[size_t{3} * 700 * y],
                       &decoded.pixels[size_t{3} * (700 * y + 640)]);
  EXPECT_TRUE(same_picture(region(shown, 0, 0, 640, 96), as_shown(left, 16)));
  EXPECT_TRUE(rest_untouched(shown, 0, 0, 640, 96));
}

// A 1024 x 768 picture on the board: reduced to the board's 512 x 480 at
// 0, 0 as the board's own scaled view of its BitMap decode; at 10, 10 shown
// unreduced from there and cut at the board's edges; x and y -1 take a KORV
// file's origin; a position past what the board takes is refused.
TEST_F(ScreenDoorsInterop, TheBoardReducesClipsAndPlaces) {
  const std::string big = plasma("big", 1024, 768);
  const std::string jfif = cjpeg("big", big);
  for (const char* board : {"16", "32"}) {
    SCOPED_TRACE(board);
    EXPECT_TRUE(same_picture(by_board_door(board, jfif, 0, 0),
                             painted(kSuperVga8, board, jfif, DECOMPRESS_DEPTH_24, 0, 0, 512, 480)));
    // The picture's bottom-left 502 x 470, painted from a record of just that.
    start(kSuperVga8, board);
    BitMap bm, corner;
    ASSERT_EQ(decompress_to_bitmap(jfif.c_str(), &bm, DECOMPRESS_DEPTH_24), ERR_OK);
    make_bottom_left(bm, 502, 470, corner);
    bitmap_free(bm);
    corner.XPosition = corner.YPosition = 10;
    ASSERT_EQ(targa_view_bitmap(corner, 0, 0), ERR_OK);
    bitmap_free(corner);
    const peers::Rgb cut = frame(true);
    EXPECT_TRUE(same_picture(by_board_door(board, jfif, 10, 10), cut));
  }
  // A TGA file with the origin 100, 40 gives its KORV file that origin.
  const std::string small = plasma("origin", 160, 120);
  std::string tga_bytes = file_bytes<std::string>(tga("origin", small, false));
  tga_bytes[8] = 100, tga_bytes[10] = 40;
  const std::string placed = compressed("origin", dir_.write("placed.tga", tga_bytes), COMPRESS_FORMAT_KORV);
  EXPECT_TRUE(same_picture(by_board_door("16", placed, -1, -1),
                           painted(kSuperVga8, "16", placed, DECOMPRESS_DEPTH_24, 100, 40)));
  EXPECT_TRUE(
      same_picture(by_board_door("16", placed, 7, -1), painted(kSuperVga8, "16", placed, DECOMPRESS_DEPTH_24, 7, 40)));
  start(kSuperVga8, "16");
  EXPECT_EQ(decompress_to_targa(placed.c_str(), 2049, 0), ERR_BAD_X);
  EXPECT_EQ(decompress_to_targa(placed.c_str(), 0, 2049), ERR_BAD_Y);
  EXPECT_EQ(decompress_to_targa(placed.c_str(), -2, 0), ERR_BAD_X);
  std::string far_bytes = file_bytes<std::string>(placed);
  far_bytes[4 + 8] = static_cast<char>(0xB8), far_bytes[4 + 9] = 0x0B;  // x origin 3000
  const std::string far = dir_.write("far.cmp", far_bytes);
  EXPECT_EQ(decompress_to_targa(far.c_str(), -1, 0), ERR_BAD_X);
  EXPECT_EQ(decompress_to_targa(far.c_str(), 5, 0), ERR_OK);
}

}  // namespace
