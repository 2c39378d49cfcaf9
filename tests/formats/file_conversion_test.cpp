/*
 * Converts small TIFF and TGA pictures with convert_file, then loads the output back, reads its
 * header bytes or checks the error code. Before each test the fixture saves one 40 x 30 pattern of
 * 24 bits in both formats and keeps its rows for comparison. Successive conversions in a test
 * write to the same output path, so a later one replaces the earlier file.
 */
#include "formats/file_conversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/file_format.h"
#include "formats/reader_contract.h"
#include "formats/tga/tga.h"
#include "formats/tga/tga_writer.h"
#include "formats/tiff/tiff_reader.h"
#include "formats/tiff/tiff_writer.h"
#include "tests/core/image_fixture.h"
#include "tests/support/scratch_dir.h"

namespace {

class FileConversion : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    BitMap bm;
    make_image(bm, 40, 30, 24);
    write_rows(bm, pattern_rows(bm, [](int r, int i) { return static_cast<uint8_t>(r * 9 + i * 5); }));
    // Expected rows are read back from the bitmap, so they have the same form as those later read
    // from a loaded file.
    rows_ = read_rows(bm);
    ASSERT_EQ(tif_save(tif_.c_str(), bm, 24), ERR_OK);
    ASSERT_EQ(tga_save(tga_.c_str(), bm, 24), ERR_OK);
    bitmap_free(bm);
  }
  ScratchDir dir_;
  // Members are initialised in order of declaration, so dir_ must stay above the paths built from
  // it.
  std::string tif_ = dir_.file("in.tif"), tga_ = dir_.file("in.tga"), out_ = dir_.file("out");
  Rows rows_;
};

TEST_F(FileConversion, TiffAndTgaBothWays) {
  ASSERT_EQ(convert_file(tif_.c_str(), FMT_TIF, out_.c_str(), FMT_TGA, 0, 0, 24), ERR_OK);
  BitMap bm;
  ASSERT_EQ(tga_load(out_.c_str(), bm, LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_OK);
  EXPECT_EQ(bm.Width, 40);
  bitmap_free(bm);
  // One size of 0 is enough to keep the source's size: the 100 is ignored and the height stays 30.
  ASSERT_EQ(convert_file(tga_.c_str(), FMT_TGA, out_.c_str(), FMT_TIF, 0, 100, 24), ERR_OK);
  ASSERT_EQ(tif_load(out_.c_str(), bm, LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_OK);
  EXPECT_EQ(bm.Height, 30) << "a size of 0 keeps the source's";
  EXPECT_EQ(read_rows(bm), rows_);
  bitmap_free(bm);
}

TEST_F(FileConversion, ResizedOnTheWay) {
  ASSERT_EQ(convert_file(tif_.c_str(), FMT_TIF, out_.c_str(), FMT_TIF, 20, 15, 8), ERR_OK);
  BitMap bm;
  ASSERT_EQ(tif_load(out_.c_str(), bm, LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_OK);
  EXPECT_EQ(bm.Width, 20);
  EXPECT_EQ(bm.Height, 15);
  EXPECT_EQ(bm.BitsPerPixel, 8);
  bitmap_free(bm);
}

TEST_F(FileConversion, FormatsWithoutReaderOrWriter) {
  const std::string never = dir_.file("never");
  // The input does not exist, yet the code is ERR_UNSUPPORTED and not ERR_OPEN: the source format
  // is judged before the file is opened.
  for (int format : {int{FMT_KORV}, int{FMT_JFIF}, int{FMT_JTIF}, 0}) {
    EXPECT_EQ(convert_file(dir_.file("missing").c_str(), format, never.c_str(), FMT_TIF, 0, 0, 24), ERR_UNSUPPORTED);
  }
  EXPECT_FALSE(std::filesystem::exists(never));
  // Here the source is readable and the target format is the one refused; no output file may
  // appear.
  EXPECT_EQ(convert_file(tif_.c_str(), FMT_TIF, never.c_str(), FMT_KORV, 0, 0, 24), ERR_UNSUPPORTED);
  EXPECT_FALSE(std::filesystem::exists(never));
}

TEST_F(FileConversion, BmpKindFollowsTheTargetFormat) {
  for (auto [format, header] : {std::pair{int{FMT_BMP}, 40}, std::pair{int{FMT_BMP_OS2}, 12}}) {
    ASSERT_EQ(convert_file(tga_.c_str(), FMT_TGA, out_.c_str(), format, 0, 0, 24), ERR_OK);
    std::ifstream in(out_, std::ios::binary);
    char bytes[18] = {};
    in.read(bytes, 18);
    EXPECT_EQ(std::string(bytes, 2), "BM");
    // The BMP file header takes 14 bytes, so byte 14 is the low byte of the next header's size: 40
    // for Windows, 12 for OS/2.
    EXPECT_EQ(static_cast<uint8_t>(bytes[14]), header) << format;
  }
}

TEST_F(FileConversion, GifOfTwentyFourBitsIsRefusedAfterTheLoad) {
  // The fixture's checks find no block and no temporary file left behind.
  EXPECT_EQ(convert_file(tif_.c_str(), FMT_TIF, out_.c_str(), FMT_GIF, 0, 0, 24), ERR_UNSUPPORTED);
  // The same source is accepted at 8 bits, so the depth caused the refusal, not the format.
  EXPECT_EQ(convert_file(tif_.c_str(), FMT_TIF, out_.c_str(), FMT_GIF, 0, 0, 8), ERR_OK);
}

TEST_F(FileConversion, FailuresPassThroughAndReleaseTheImage) {
  EXPECT_EQ(convert_file(dir_.file("missing").c_str(), FMT_TIF, out_.c_str(), FMT_TGA, 0, 0, 24), ERR_OPEN);
  EXPECT_EQ(convert_file(tif_.c_str(), FMT_TIF, out_.c_str(), FMT_TGA, 0, 0, 15), ERR_UNSUPPORTED);
  EXPECT_EQ(convert_file(tif_.c_str(), FMT_TIF, out_.c_str(), FMT_TIF, 0, 0, 4), ERR_UNSUPPORTED);
  EXPECT_EQ(convert_file(tif_.c_str(), FMT_TIF, out_.c_str(), FMT_TIF, -5, 3, 24), ERR_OUT_OF_RANGE);
  // A TGA file announced as TIFF: the format argument picks the reader, whose error is passed on.
  EXPECT_EQ(convert_file(tga_.c_str(), FMT_TIF, out_.c_str(), FMT_TGA, 0, 0, 24), ERR_BAD_FORMAT);
}

}  // namespace
