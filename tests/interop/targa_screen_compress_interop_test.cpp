// The board's picture compressed from its memory comes out as good as the
// same picture compressed by IMGPACK from a TGA file at the same Qfactor:
// its JFIF as djpeg decodes it, its KORV file as IMGUNPACK decodes it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <iostream>
#include <fstream>
#include <string>
#include <vector>

#include "codec/containers/output_format.h"
#include "codec/drivers/targa_screen_compress.h"
#include "core/byte_order.h"
#include "display/targa/targa_driver.h"
#include "display/view/view_file.h"
#include "platform/bus/interrupts.h"
#include "platform/machine.h"
#include "platform/targa/targa_board.h"
#include "platform/screen/targa_picture.h"
#include "tests/support/indexed_records.h"
#include "tests/support/peer_tools.h"
#include "tests/support/scratch_dir.h"

namespace {

// The board's memory, lines 0 to 479, as a bottom-up TGA of its depth.
void write_board_tga(const std::string& path) {
  // The pixels go out exactly as they lie in memory with only a header in front, so IMGPACK gets
  // the same samples that compress_targa_screen reads from the board.
  const platform::TargaBoardState& b = platform::targa_board_state();
  std::string header(18, '\0');
  header[2] = 2;
  write_le16(reinterpret_cast<uint8_t*>(&header[12]), 512);
  write_le16(reinterpret_cast<uint8_t*>(&header[14]), 480);
  // Two bytes a pixel give a depth of 16, three give 24 and four give 32.
  header[16] = static_cast<char>(b.pixel_bytes * 8);
  std::ofstream out(path, std::ios::binary);
  out << header;
  out.write(reinterpret_cast<const char*>(b.memory.data()), static_cast<std::streamsize>(512 * 480 * b.pixel_bytes));
}

// The PPM is read only if djpeg succeeded, and it stays beside the JFIF in the scratch directory.
bool djpeg(const std::string& path, peers::Rgb* out) {
  return peers::run("djpeg -pnm " + path + " > " + path + ".ppm") && peers::read_pnm(path + ".ppm", out);
}

// The KORV file is unpacked to a 24-bit TGA first, since Pillow then turns that into RGB for the
// comparison.
bool unpack(const std::string& path, peers::Rgb* out) {
  const std::string tga = path + ".TGA";
  // A batch run ends with status 18.
  return peers::run(std::string(IMGUNPACK_PATH) + " " + path + " " + tga + " /TGA24 > /dev/null; [ $? = 18 ]") &&
         pillow_decode(tga, out);
}

TEST(TargaScreenCompressInterop, BoardPictureCompressesAsWellAsTheProgramsOwn) {
  ScratchDir dir;
  const std::string source = dir.file("pic.ppm"), source_tga = dir.file("pic.tga");
  ASSERT_TRUE(peers::write_ppm(source, peers::test_picture(512, 480)));
  ASSERT_TRUE(peers::run("ppmtotga -rgb " + source + " > " + source_tga));
  struct Case {
    const char* board;
    const char* option;  // IMGPACK's format option
    int16_t format;
    bool jfif;
  };
  for (const Case& c :
       {Case{"32", "/JFIF", COMPRESS_FORMAT_JFIF, true}, Case{"16", "/JFIF", COMPRESS_FORMAT_JFIF, true},
        Case{"24", "/K", COMPRESS_FORMAT_KORV, false}, Case{"16", "/K", COMPRESS_FORMAT_KORV, false}}) {
    SCOPED_TRACE(std::string(c.board) + "-bit board, " + c.option);
    // The depth reaches the board through the environment, so it is set before the machine starts
    // and the driver opens.
    setenv("IMGPC_TARGA", c.board, 1);
    platform::machine_start();
    targa_driver_reset();
    ASSERT_TRUE(targa_open());
    ASSERT_EQ(view_tga_on_targa(source_tga.c_str(), 0, 0, 0, 0), 1);
    // The reference is what the board really shows, not pic.ppm, so colour lost to a 16-bit board
    // is not counted as compression loss.
    const platform::ScreenPicture shown = platform::render_targa_picture();
    const peers::Rgb board{shown.width, shown.height, shown.rgb};

    const std::string ours = dir.path() / (std::string("A") + c.board + (c.jfif ? ".JPG" : ".KRV"));
    const std::string theirs = dir.path() / (std::string("B") + c.board + (c.jfif ? ".JPG" : ".KRV"));
    // The Qfactor of 30 must stay equal to the /30 given to IMGPACK below, or the two results
    // cannot be compared.
    ASSERT_EQ(compress_targa_screen(ours.c_str(), c.format, 30), 1);
    const std::string board_tga = dir.file(std::string("board") + c.board + ".tga");
    write_board_tga(board_tga);
    ASSERT_TRUE(peers::run(std::string(IMGPACK_PATH) + " " + board_tga + " " + theirs + " " + c.option +
                           " /30 > /dev/null; [ $? = 18 ]"));
    peers::Rgb a, b;
    ASSERT_TRUE(c.jfif ? djpeg(ours, &a) : unpack(ours, &a));
    ASSERT_TRUE(c.jfif ? djpeg(theirs, &b) : unpack(theirs, &b));
    ASSERT_EQ(a.width, 512);
    ASSERT_EQ(a.height, 480);
    // Both figures are measured against the same board picture, so their difference shows only
    // what separates the two roads.
    const double from_board = peers::psnr(a, board), from_file = peers::psnr(b, board);
    std::cout << c.board << "-bit board " << c.option << " /30: " << from_board << " dB from the board, " << from_file
              << " dB through IMGPACK\n";
    EXPECT_GT(from_board, 15);  // upside down, the picture gives under 8 dB
    EXPECT_NEAR(from_board, from_file, 1.0);
  }
  unsetenv("IMGPC_TARGA");
  targa_driver_reset();
  platform::machine_start();
}

}  // namespace
