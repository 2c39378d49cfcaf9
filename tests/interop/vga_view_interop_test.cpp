// Files made by ImageMagick, netpbm and Pillow on the VGA and SuperVGA
// screen: each frame file, as Pillow reads it back, shows the file as a
// peer decodes it at the display's depth; a reader's direct load shows
// what loading and painting shows; the viewers take the path the display
// needs.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/optimize.h"
#include "core/palette_choice.h"
#include "core/storage.h"
#include "display/vga/display_settings.h"
#include "display/view/vga_reader_display.h"
#include "display/view/vga_view.h"
#include "display/view/view_file.h"
#include "formats/bmp/bmp.h"
#include "formats/gif/gif.h"
#include "formats/pcx/pcx.h"
#include "formats/reader_contract.h"
#include "formats/tga/tga.h"
#include "formats/tiff/tiff_reader.h"
#include "platform/screen/screen.h"
#include "platform/screen/screen_renderer.h"
#include "tests/display/adapter_fixture.h"
#include "tests/support/indexed_records.h"
#include "tests/support/peer_tools.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/screen_frames.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

// The boards of the three display depths at 640 x 480.
const Board kDisplay8{"paradise"};
const Board kDisplay16{"ati", "", "", "hicolor"};
const Board kDisplay24{"paradise", "", "", "speedstar"};

const Board& board_of(int display) { return display == 8 ? kDisplay8 : display == 16 ? kDisplay16 : kDisplay24; }

ReaderLoadFn loader_of(const std::string& path) {
  const std::string ext = std::filesystem::path(path).extension().string();
  if (ext == ".bmp") return bmp_load_vga;
  if (ext == ".gif") return gif_load_vga;
  if (ext == ".pcx") return pcx_load_vga;
  if (ext == ".tga") return tga_load_vga;
  return tif_load_vga;
}

peers::Rgb five_bits(peers::Rgb picture) {
  for (uint8_t& c : picture.pixels) c >>= 3;
  return picture;
}

// Everything a view could change of a record: its description and pixels.
struct RecordState {
  int width, height, bpp, x, y, origin, order;
  std::array<uint8_t, 768> palette;
  std::vector<uint8_t> pixels;
  bool operator==(const RecordState&) const = default;
};

RecordState state_of(BitMap& bm) {
  RecordState s{bm.Width,   bm.Height, bm.BitsPerPixel, bm.XPosition, bm.YPosition, bm.Origin, bm.ColorOrder,
                bm.Palette, {}};
  std::vector<uint8_t> row(bm.BytesPerLine);
  for (int y = 0; y < bm.Height; ++y) {
    EXPECT_EQ(bitmap_get_row(bm, row.data(), y, bm.BytesPerLine), bm.BytesPerLine);
    s.pixels.insert(s.pixels.end(), row.begin(), row.end());
  }
  return s;
}

class VgaViewInterop : public AdapterTest {
 protected:
  void SetUp() override {
    AdapterTest::SetUp();
    rgb_ = dir_.file("rgb.ppm");
    ASSERT_TRUE(peers::write_ppm(rgb_, peers::test_picture(kWidth, kHeight)));
  }
  void TearDown() override {
    platform::screen_reset();
    unsetenv("IMGPC_FRAMES");
    AdapterTest::TearDown();
  }
  // A file made by a peer's command ({in} the test picture, {out} the file).
  std::string make(const std::string& name, std::string command) {
    const std::string path = dir_.file(name);
    for (size_t at; (at = command.find("{in}")) != std::string::npos;) command.replace(at, 4, rgb_);
    for (size_t at; (at = command.find("{out}")) != std::string::npos;) command.replace(at, 5, path);
    EXPECT_TRUE(peers::run(command)) << command;
    return path;
  }
  // A fresh machine of the board whose screen goes to frame files in a
  // directory of its own.
  void start(const Board& board) {
    frames_ = dir_.file("frames" + std::to_string(++runs_));
    setenv("IMGPC_FRAMES", frames_.c_str(), 1);
    platform::screen_reset();
    use_board(board);
  }
  // The screen's frame file at a wait, as Pillow reads it.
  peers::Rgb frame() {
    platform::screen_wait_point();
    peers::Rgb picture;
    EXPECT_TRUE(pillow_decode(frames_ + "/0001.png", &picture));
    return picture;
  }
  // A corpus file, copied here so that nothing is written beside the original.
  std::string corpus_copy(const std::string& relative) {
    const std::string path = dir_.file(std::filesystem::path(relative).filename().string());
    std::filesystem::copy_file(std::string(IMG_SOURCE_DIR) + "/../shared/corpus/pillow/" + relative, path,
                               std::filesystem::copy_options::overwrite_existing);
    return path;
  }

  ScratchDir dir_;
  std::string rgb_, frames_;
  int runs_ = 0;
};

// The bottom-left width x height of a frame, where an image at position 0, 0
// lies, and whether all the rest is black.
peers::Rgb corner(const peers::Rgb& frame, int width, int height, bool* rest_black) {
  peers::Rgb out{width, height, std::vector<uint8_t>(size_t{3} * width * height)};
  *rest_black = true;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const uint8_t* p = &frame.pixels[(size_t{static_cast<size_t>(y)} * frame.width + x) * 3];
      int iy = y - (frame.height - height);
      if (x < width && iy >= 0) std::copy(p, p + 3, &out.pixels[(size_t{static_cast<size_t>(iy)} * width + x) * 3]);
      else if (p[0] != 0 || p[1] != 0 || p[2] != 0) *rest_black = false;
    }
  return out;
}

// BitMaps of every depth on displays of 8, 16 and 24 bits: the frame is the
// peer's picture at the display's depth, whole rows across the bank ends
// (line 102 at 8 bits, 51 at 16); a deep image on the 8-bit display is
// refused with nothing drawn; the record is as it was. No Debian tool writes
// a 16-bit file our readers take (ImageMagick's have bit fields), so the
// 16-bit source is bmpsuite's.
TEST_F(VgaViewInterop, FramesOfEveryDepthOnEveryDisplayShowThePeersPicture) {
  const std::string im = peers::kConvert;
  struct Source {
    int bits;
    std::string name, command;  // a corpus file when the command is empty
  };
  const Source sources[] = {
      {1, "p1.bmp", im + " {in} -monochrome BMP3:{out}"},
      {4, "p4.bmp", "ppmquant 16 {in} 2>/dev/null | ppmtobmp -bpp=4 > {out} 2>/dev/null"},
      {8, "p8.gif", "ppmquant 256 {in} 2>/dev/null | ppmtogif > {out} 2>/dev/null"},
      {16, "bmp/g/rgb16.bmp", ""},
      {24, "p24.tga", "ppmtotga -rgb {in} > {out}"},
      {32, "p32.tga",
       std::string(peers::kPython) + " -c \"from PIL import Image; "
                                     "Image.open('{in}').convert('RGBA').save('{out}')\""},
  };
  for (const Source& s : sources) {
    const std::string path = s.command.empty() ? corpus_copy(s.name) : make(s.name, s.command);
    peers::Rgb peer;
    ASSERT_TRUE(pillow_decode(path, &peer));
    for (int display : {8, 16, 24}) {
      SCOPED_TRACE(s.name + " on a " + std::to_string(display) + "-bit display");
      start(board_of(display));
      BitMap bm;
      ASSERT_EQ(loader_of(path)(path.c_str(), bm, LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_OK);
      ASSERT_EQ(bm.BitsPerPixel, s.bits);
      const RecordState before = state_of(bm);
      const int16_t result = vga_view_bitmap(bm, 0, 0);
      EXPECT_TRUE(state_of(bm) == before);
      bitmap_free(bm);
      const peers::Rgb screen = frame();
      ASSERT_EQ(screen.width, kWidth);
      ASSERT_EQ(screen.height, kHeight);
      if (display == 8 && s.bits > 8) {
        EXPECT_EQ(result, ERR_TOO_MANY_COLORS);
        EXPECT_EQ(screen.pixels, std::vector<uint8_t>(screen.pixels.size(), 0));
        continue;
      }
      ASSERT_EQ(result, 1);
      EXPECT_EQ(vga_display_bpp, display);
      bool rest_black = false;
      const peers::Rgb shown = corner(screen, peer.width, peer.height, &rest_black);
      EXPECT_TRUE(rest_black);
      if (s.bits == 16)  // peers widen five bits in different ways
        EXPECT_TRUE(same_picture(five_bits(shown), five_bits(peer)));
      else EXPECT_TRUE(same_picture(shown, as_shown(peer, display)));
    }
  }
}

// Each reader, loading straight to the screen, shows what loading into a
// record and painting it shows, on each display that takes the file.
TEST_F(VgaViewInterop, EveryReadersDirectLoadShowsWhatItsLoadAndViewShow) {
  const std::string im = peers::kConvert;
  struct Source {
    std::string name, command;
    bool deep;
  };
  const Source sources[] = {
      {"p24.tga", "ppmtotga -rgb {in} > {out}", true},
      {"p8.tga", "ppmquant 200 {in} 2>/dev/null | ppmtotga -cmap > {out}", false},
      {"p24.tif", im + " {in} -compress lzw {out}", true},
      {"p4.tif", im + " {in} -colors 16 -type Palette -depth 4 {out}", false},
      {"p8.gif", "ppmquant 256 {in} 2>/dev/null | ppmtogif > {out} 2>/dev/null", false},
      {"p8.pcx", "ppmquant 256 {in} 2>/dev/null | ppmtopcx -8bit > {out} 2>/dev/null", false},
      {"p24.pcx", "ppmtopcx -24bit {in} > {out}", true},
      {"p24.bmp", "ppmtobmp -bpp=24 {in} > {out} 2>/dev/null", true},
      {"p1.bmp", im + " {in} -monochrome BMP3:{out}", false},
  };
  for (const Source& s : sources) {
    const std::string path = make(s.name, s.command);
    for (int display : {8, 16, 24}) {
      if (s.deep && display == 8) continue;
      SCOPED_TRACE(s.name + " on a " + std::to_string(display) + "-bit display");
      start(board_of(display));
      vga_reader_display_install();
      BitMap direct;
      ASSERT_EQ(loader_of(path)(path.c_str(), direct, LOAD_TO_VGA, STORE_ANY, 0, 0), ERR_OK);
      EXPECT_FALSE(direct.Flags & BMF_ALLOCATED);
      const peers::Rgb straight = frame();
      start(board_of(display));
      BitMap bm;
      ASSERT_EQ(loader_of(path)(path.c_str(), bm, LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_OK);
      ASSERT_EQ(vga_view_bitmap(bm, 0, 0), 1);
      bitmap_free(bm);
      EXPECT_TRUE(same_picture(straight, frame()));
    }
  }
}

size_t colours_in(const peers::Rgb& picture) {
  std::set<uint32_t> seen;
  for (size_t i = 0; i < picture.pixels.size(); i += 3)
    seen.insert(uint32_t{picture.pixels[i]} << 16 | picture.pixels[i + 1] << 8 | picture.pixels[i + 2]);
  return seen.size();
}

// The viewers' choices, each against painting the same file by hand: a
// deep file straight to a hi-colour screen, or reduced without one; a PCX
// file always reduced; a file too large scaled to the screen; a size given
// always painted from a record; the painter's and the reader's failures
// returned.
TEST_F(VgaViewInterop, ViewersTakeThePathTheDisplayNeeds) {
  const std::string tga = make("p24.tga", "ppmtotga -rgb {in} > {out}");
  const std::string pcx = make("p24.pcx", "ppmtopcx -24bit {in} > {out}");
  const std::string gif = make("p8.gif", "ppmquant 256 {in} 2>/dev/null | ppmtogif > {out} 2>/dev/null");
  const std::string big = make("big.gif", std::string(peers::kConvert) + " {in} -resize 1024x768! -colors 200 {out}");
  const std::string wide = make("wide.gif", std::string(peers::kConvert) + " {in} -resize 1000x10! -colors 64 {out}");
  peers::Rgb peer;
  ASSERT_TRUE(pillow_decode(tga, &peer));
  // By hand: load, reduce when asked, paint at the size given.
  auto by_hand = [&](const Board& board, const std::string& path, bool reduced, int16_t w, int16_t h) {
    start(board);
    BitMap bm, small;
    EXPECT_EQ(loader_of(path)(path.c_str(), bm, LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_OK);
    if (reduced) {
      EXPECT_EQ(optimize_bitmap(bm, small, bitmap_reduce_method, 256), ERR_OK);
      bitmap_free(bm);
      bitmap_copy_record(bm, small);
    }
    EXPECT_EQ(vga_view_bitmap(bm, w, h), 1);
    bitmap_free(bm);
    return frame();
  };
  {
    SCOPED_TRACE("24-bit TGA on a hi-colour screen: straight, unreduced");
    start(kDisplay16);
    EXPECT_EQ(view_tga_on_vga(tga.c_str(), 0, 0, 0, 0), 1);
    EXPECT_TRUE(same_picture(frame(), as_shown(peer, 16)));
  }
  {
    SCOPED_TRACE("24-bit TGA without hi-colour: reduced to 256 colours");
    start(kDisplay8);
    EXPECT_EQ(view_tga_on_vga(tga.c_str(), 0, 0, 0, 0), 1);
    const peers::Rgb shown = frame();
    EXPECT_LE(colours_in(shown), 256u);
    EXPECT_TRUE(same_picture(shown, by_hand(kDisplay8, tga, true, 0, 0)));
  }
  {
    SCOPED_TRACE("24-bit PCX on a hi-colour screen: reduced all the same");
    start(kDisplay24);
    EXPECT_EQ(view_pcx_on_vga(pcx.c_str(), 0, 0, 0, 0), 1);
    EXPECT_EQ(vga_display_bpp, 24);
    const peers::Rgb shown = frame();
    EXPECT_LE(colours_in(shown), 256u);
    EXPECT_TRUE(same_picture(shown, by_hand(kDisplay24, pcx, true, 0, 0)));
  }
  {
    SCOPED_TRACE("1024 x 768 GIF on a 640 x 480 screen: scaled to it");
    start(kDisplay8);
    EXPECT_EQ(view_gif_on_vga(big.c_str(), 0, 0, 0, 0), 1);
    const peers::Rgb shown = frame();
    EXPECT_TRUE(same_picture(shown, by_hand(kDisplay8, big, false, 640, 480)));
  }
  {
    SCOPED_TRACE("a size given: painted from a record at that size");
    start(kDisplay24);
    EXPECT_EQ(view_gif_on_vga(gif.c_str(), 320, 200, 0, 0), 1);
    const peers::Rgb shown = frame();
    EXPECT_TRUE(same_picture(shown, by_hand(kDisplay24, gif, false, 320, 200)));
  }
  start(kDisplay24);
  EXPECT_EQ(view_gif_on_vga(wide.c_str(), 1, 0, 0, 0), ERR_OUT_OF_RANGE);
  EXPECT_EQ(view_bmp_on_vga(dir_.file("missing.bmp").c_str(), 0, 0, 0, 0), ERR_OPEN);
  EXPECT_EQ(view_tif_on_vga(nullptr, 0, 0, 0, 0), ERR_NO_NAME);
}

}  // namespace
