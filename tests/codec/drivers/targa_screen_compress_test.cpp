/*
 * Opens a Targa board at a chosen setting and has compress_targa_screen write its 512 by 480
 * screen to a file in a scratch directory. Tests that look at the result first paint a pattern
 * computed from line and column, then check header bytes, file size or the pixels decoded again.
 * The others check the error code and that no file stays behind. The board is reached through the
 * global targa_board, so open_board has to run before paint or any change to its fields.
 */
#include "codec/drivers/targa_screen_compress.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "codec/containers/output_format.h"
#include "codec/drivers/decompress_doors.h"
#include "core/byte_order.h"
#include "core/errors.h"
#include "display/targa/targa_driver.h"
#include "platform/bus/interrupts.h"
#include "platform/machine.h"
#include "tests/codec/codec_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

class TargaScreenCompress : public CodecFixture {
 protected:
  // The environment variable, the driver state and the machine outlive a test object, so they are
  // put back here; the next test would otherwise start with this one's board.
  void TearDown() override {
    unsetenv("IMGPC_TARGA");
    targa_driver_reset();
    platform::machine_start();
    CodecFixture::TearDown();
  }
  // The setting goes into the environment before the machine and the driver start afresh, so that
  // targa_open meets the new board and not the one from an earlier pass of a loop.
  static void open_board(const char* setting) {
    setenv("IMGPC_TARGA", setting, 1);
    platform::machine_start();
    targa_driver_reset();
    ASSERT_TRUE(targa_open());
  }
  // Every pixel of a board line in the board's own format, from the line's number.
  template <typename Pixel>
  static void paint(Pixel pixel) {
    // Sized for four bytes a pixel, the widest board used; narrower pixels fill only the front of
    // the row.
    std::vector<uint8_t> row(512 * 4);
    for (int line = 0; line < 480; ++line) {
      for (int x = 0; x < 512; ++x) pixel(line, x, &row[x * targa_board->bytes_per_pixel]);
      targa_write_line(row.data(), 0, 511, static_cast<int16_t>(line), -1);
    }
  }
  ScratchDir dir_;
};

// KORV: magic, the 18 header fields, then the Qfactor.
TEST_F(TargaScreenCompress, KorvHeaderDescribesTheBoardScreen) {
  open_board("16");
  paint([](int line, int x, uint8_t* p) { write_le16(p, static_cast<uint16_t>((line + x) & 0x7FFF)); });
  const std::string path = dir_.file("s.korv");
  ASSERT_EQ(compress_targa_screen(path.c_str(), COMPRESS_FORMAT_KORV, 30), ERR_OK);
  std::vector<uint8_t> f = file_bytes(path);
  // 4 bytes of magic, 18 of header and 2 of Qfactor make 24, so a longer file also holds coded
  // data, and every read below stays inside it.
  ASSERT_GT(f.size(), 24u);
  EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "KORV");
  const uint8_t* h = &f[4];
  EXPECT_EQ(h[1], 0);  // no colour map
  EXPECT_EQ(read_le16(h + 8), 0);
  EXPECT_EQ(read_le16(h + 10), 0);
  EXPECT_EQ(read_le16(h + 12), 512);
  EXPECT_EQ(read_le16(h + 14), 480);
  EXPECT_EQ(h[16], 16);
  EXPECT_EQ(h[17], 0);               // bottom line first, as the board counts
  EXPECT_EQ(read_le16(h + 18), 36);  // 30 + 6, nothing added for the source
  // The call also has to leave the board in display mode 1; the mask looks at the low two bits of
  // the control word and leaves the rest open.
  EXPECT_EQ(targa_board->display_mode, 1);
  EXPECT_EQ(targa_board->control_word & 3, 1);
}

// Half height keeps board lines 0, 2, 4, ...: even lines bright, odd ones black.
TEST_F(TargaScreenCompress, HalfHeightCodesEveryOtherBoardLine) {
  open_board("32");
  paint([](int line, int, uint8_t* p) {
    uint8_t v = line % 2 == 0 ? 200 : 0;
    p[0] = p[1] = p[2] = v;
    p[3] = 0;
  });
  const std::string path = dir_.file("h.korv"), tga = dir_.file("h.tga");
  ASSERT_EQ(compress_targa_screen(path.c_str(), COMPRESS_FORMAT_KORV, QFACTOR_SQT), ERR_OK);
  std::vector<uint8_t> f = file_bytes(path);
  EXPECT_EQ(read_le16(&f[4 + 14]), 240);
  EXPECT_EQ(f[4 + 2] & 0x80, 0x80);
  ASSERT_EQ(decompress_to_tga(path.c_str(), tga.c_str(), OUTPUT_TGA24), ERR_OK);
  std::vector<uint8_t> t = file_bytes(tga);
  ASSERT_GE(t.size(), 18u + 512 * 240 * 3);
  int dark = 0;
  // Pixels start after the 18-byte header and the ID field, whose length is byte 0. Coding is
  // lossy, so 200 may drift, but a black odd line mixed in would fall below 150.
  for (size_t i = 18 + t[0]; i < t.size(); ++i) dark += t[i] < 150;
  EXPECT_EQ(dark, 0);
}

TEST_F(TargaScreenCompress, EveryBoardDepthCompresses) {
  for (const char* board : {"8", "16", "24", "32"}) {
    open_board(board);
    paint([](int line, int x, uint8_t* p) {
      for (int c = 0; c < targa_board->bytes_per_pixel; ++c) p[c] = static_cast<uint8_t>(line + x * c);
    });
    const std::string path = dir_.file(std::string("d") + board + ".jpg");
    EXPECT_EQ(compress_targa_screen(path.c_str(), COMPRESS_FORMAT_JFIF, 50), ERR_OK) << board;
    EXPECT_GT(std::filesystem::file_size(path), 1000u) << board;
  }
}

// A depth the codec does not take fails once the target is open, and the
// half-made file goes: nothing is left where the picture was to be.
TEST_F(TargaScreenCompress, BoardDepthOutsideTheCodecsFails) {
  for (int16_t bits : {int16_t{12}, TARGA_DEPTH_8DAC}) {
    open_board(bits == 12 ? "16" : "8dac");
    // Overwritten after a normal open, so the board itself works and only the depth is refused.
    targa_board->bits_per_pixel = bits;
    const std::string path = dir_.file("bad" + std::to_string(bits));
    EXPECT_EQ(compress_targa_screen(path.c_str(), COMPRESS_FORMAT_KORV, 30), ERR_OPEN_SOURCE) << bits;
    EXPECT_FALSE(std::filesystem::exists(path)) << bits;
    // An empty directory rules out leftovers under any other name too, and the second pass needs
    // the first to have left none.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 0) << bits;
  }
}

TEST_F(TargaScreenCompress, FormatAndTargetFailuresComeFirst) {
  open_board("16");
  const std::string path = dir_.file("x.korv");
  EXPECT_EQ(compress_targa_screen(path.c_str(), 7, 30), ERR_BAD_FORMAT);
  // The same Qfactor is accepted for KORV in the half-height test; it is the pairing with JFIF
  // that fails.
  EXPECT_EQ(compress_targa_screen(path.c_str(), COMPRESS_FORMAT_JFIF, QFACTOR_SQT), ERR_QFACTOR);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(compress_targa_screen(dir_.file("none/x.korv").c_str(), COMPRESS_FORMAT_KORV, 30), ERR_CREATE_OUTPUT);
}

}  // namespace
