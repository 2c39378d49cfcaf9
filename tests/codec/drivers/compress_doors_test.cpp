#include "codec/drivers/compress_doors.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/storage.h"
#include "formats/bmp/bmp_writer.h"
#include "formats/compress_source.h"
#include "formats/gif/gif_writer.h"
#include "formats/tiff/tiff_writer.h"
#include "tests/codec/codec_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

class CompressDoors : public CodecFixture {
 protected:
  void TearDown() override {
    bitmap_free(image_);
    compress_source_reset();
    file_io_reset();
    CodecFixture::TearDown();
  }
  std::string target() const { return dir_.file("out.cmp"); }

  // An 8-bit BitMap in conventional memory with a grey ramp or a colour palette.
  BitMap& eight_bit(int width, int height, bool grey) {
    bitmap_init(image_, width, height, 8);
    EXPECT_EQ(bitmap_allocate(image_, STORE_ANY), ERR_OK);
    for (int i = 0; i < 256; ++i) {
      image_.Palette[3 * i] = static_cast<uint8_t>(i);
      image_.Palette[3 * i + 1] = static_cast<uint8_t>(grey ? i : 255 - i);
      image_.Palette[3 * i + 2] = static_cast<uint8_t>(grey ? i : i / 2);
    }
    image_.Colors = 256;
    if (grey) image_.Flags |= BMF_GREY;
    std::vector<uint8_t> row(image_.BytesPerLine);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) row[x] = static_cast<uint8_t>(x * 5 + y * 3);
      EXPECT_GE(bitmap_put_row(image_, row.data(), y, image_.BytesPerLine), 0);
    }
    return image_;
  }

  ScratchDir dir_;
  BitMap image_;
};

TEST_F(CompressDoors, RefusedSourcesWriteNothing) {
  // A 4-plane, 1-bit PCX: 4 bits a pixel.
  std::string pcx(128, '\0');
  pcx[0] = 10, pcx[1] = 5, pcx[2] = 1, pcx[3] = 1, pcx[8] = 7, pcx[10] = 7, pcx[65] = 4, pcx[66] = 1;
  pcx += std::string(32, '\0');
  EXPECT_EQ(compress_pcx_file(dir_.write("a.pcx", pcx).c_str(), target().c_str(), 0, 20, 0), ERR_UNSUITABLE);
  EXPECT_FALSE(std::filesystem::exists(target()));

  Pixels img = synthetic(16, 16, 3);
  std::vector<uint8_t> jpeg;
  ASSERT_EQ(compress_pixels(img, RunOptions{}, &jpeg), 0);
  const std::string jpg = dir_.write("a.jpg", std::string(jpeg.begin(), jpeg.end()));
  EXPECT_EQ(compress_tga_file(jpg.c_str(), target().c_str(), 0, 20, 0), ERR_BAD_FORMAT);
  EXPECT_EQ(compress_gif_file(jpg.c_str(), target().c_str(), 0, 20, 0), ERR_BAD_FORMAT);
  // A grey TGA of 24 bits a pixel is of no known type.
  const std::string grey24 = std::string("\0\0\3\0\0\0\0\0\0\0\0\0\2\0\2\0\x18\0", 18) + std::string(12, '\0');
  EXPECT_EQ(compress_tga_file(dir_.write("g.tga", grey24).c_str(), target().c_str(), 0, 20, 0), ERR_TGA_TYPE);
  EXPECT_FALSE(std::filesystem::exists(target()));

  // Format and quality are checked first.
  EXPECT_EQ(compress_bmp_file(jpg.c_str(), target().c_str(), 7, 20, 0), ERR_BAD_FORMAT);
  EXPECT_EQ(compress_bmp_file(jpg.c_str(), target().c_str(), COMPRESS_FORMAT_JFIF, QFACTOR_QS, 0), ERR_QFACTOR);
}

// A file of the door's kind that its reader cannot load is reported with a
// result code, never the opener's bare 0.
TEST_F(CompressDoors, AnUnloadableSourceIsAnOpenFailure) {
  // An 8-bit TGA goes through the loader, which finds no pixels.
  const std::string tga = dir_.write("a.tga", std::string("\0\0\3\0\0\0\0\0\0\0\0\0\2\0\2\0\x08\0", 18));
  const int16_t rc = compress_tga_file(tga.c_str(), target().c_str(), COMPRESS_FORMAT_JFIF, 20, 0);
  EXPECT_EQ(rc, ERR_OPEN_SOURCE);
}

// A 24-bit BMP stays in its file while it is compressed; rows its file does
// not hold are a read failure, in either row order the container wants.
TEST_F(CompressDoors, CutSourcesAreReadFailures) {
  const std::string bmp = dir_.file("cut.bmp");
  ASSERT_EQ(bmp_save(bmp.c_str(), eight_bit(40, 30, false), 24, 1), ERR_OK);
  const std::vector<uint8_t> whole = file_bytes(bmp);
  for (int16_t format : {COMPRESS_FORMAT_KORV, COMPRESS_FORMAT_JFIF}) {
    SCOPED_TRACE(format);
    dir_.write("cut.bmp", std::string(whole.begin(), whole.end()));
    EXPECT_EQ(compress_bmp_file(bmp.c_str(), target().c_str(), format, 20, 0), ERR_OK);
    dir_.write("cut.bmp", std::string(whole.begin(), whole.begin() + whole.size() / 2));
    EXPECT_EQ(compress_bmp_file(bmp.c_str(), target().c_str(), format, 20, 0), ERR_READ);
  }
}

// A grey GIF, and a grey TGA whose 16-bit pixels hold grey and alpha.
TEST_F(CompressDoors, GreySourcesStoreNoPalette) {
  const std::string gif = dir_.file("grey.gif");
  ASSERT_EQ(gif_save(gif.c_str(), eight_bit(20, 10, true), 8), ERR_OK);
  std::string tga = std::string("\0\0\3\0\0\0\0\0\0\0\0\0\x14\0\x0A\0\x10\0", 18);
  for (int i = 0; i < 200; ++i) tga += {static_cast<char>(i), '\xFF'};
  auto expect_grey_korv = [&] {
    std::vector<uint8_t> file = file_bytes(target());
    KorvHeader h{};
    ASSERT_TRUE(korv_decode_header(file, &h));
    EXPECT_EQ(h.colormap_type, 0);
    EXPECT_EQ(h.image_type & KORV_FLAG_GREY, KORV_FLAG_GREY);
    EXPECT_EQ(h.width, 20);
    EXPECT_EQ(h.height, 10);
  };
  ASSERT_EQ(compress_gif_file(gif.c_str(), target().c_str(), COMPRESS_FORMAT_KORV, 20, 1), ERR_OK);
  expect_grey_korv();
  ASSERT_EQ(compress_tga_file(dir_.write("la.tga", tga).c_str(), target().c_str(), COMPRESS_FORMAT_KORV, 20, 1),
            ERR_OK);
  expect_grey_korv();
}

TEST_F(CompressDoors, ColourSourcesStoreTheirPaletteWhenAsked) {
  const std::string gif = dir_.file("colour.gif");
  ASSERT_EQ(gif_save(gif.c_str(), eight_bit(20, 10, false), 8), ERR_OK);
  ASSERT_EQ(compress_gif_file(gif.c_str(), target().c_str(), COMPRESS_FORMAT_KORV, 20, 1), ERR_OK);
  std::vector<uint8_t> file = file_bytes(target());
  KorvHeader h{};
  ASSERT_TRUE(korv_decode_header(file, &h));
  EXPECT_EQ(h.colormap_type, 1);
  EXPECT_EQ(h.image_type & 0x0F, 1);
  EXPECT_EQ(h.qfactor, 34);  // 20 + 6, and 8 more for an 8-bit source
  ASSERT_GE(file.size(), KORV_SCAN_OFFSET + KORV_PALETTE_BYTES);
}

// The BitMap door reads the caller's image without taking its storage; a
// JFIF scan goes top line first.
TEST_F(CompressDoors, BitmapSourceStaysWithItsCaller) {
  BitMap& bm = eight_bit(37, 21, false);
  std::vector<uint8_t> before(bm.BytesPerLine);
  EXPECT_GE(bitmap_get_row(bm, before.data(), 5, bm.BytesPerLine), 0);
  ASSERT_EQ(compress_bitmap(bm, target().c_str(), COMPRESS_FORMAT_JFIF, 20, 0), ERR_OK);
  EXPECT_NE(bm.Flags & BMF_ALLOCATED, 0);
  std::vector<uint8_t> after(bm.BytesPerLine);
  EXPECT_EQ(bitmap_get_row(bm, after.data(), 5, bm.BytesPerLine), bm.BytesPerLine);
  EXPECT_EQ(after, before);

  Pixels rows{37, 21, 3, {}};
  for (int y = 0; y < 21; ++y) {
    EXPECT_GE(bitmap_get_row(bm, before.data(), y, bm.BytesPerLine), 0);
    for (int x = 0; x < 37; ++x) {
      const uint8_t* e = bm.Palette.data() + 3 * before[x];
      rows.data.insert(rows.data.end(), {e[2], e[1], e[0]});
    }
  }
  RunOptions o;
  o.sampling_h = 1;
  o.qfactor = 20;  // a BitMap never gets the addition
  std::vector<uint8_t> expected;
  ASSERT_EQ(compress_pixels(rows, o, &expected), 0);
  EXPECT_EQ(file_bytes(target()), expected);
}

// The TIFF source delivers the top line first, and the KORV header says so.
TEST_F(CompressDoors, TiffRowsComeTopLineFirst) {
  const std::string tif = dir_.file("a.tif");
  ASSERT_EQ(tif_save(tif.c_str(), eight_bit(24, 9, false), 8), ERR_OK);
  ASSERT_EQ(compress_tif_file(tif.c_str(), target().c_str(), COMPRESS_FORMAT_KORV, 20, 0), ERR_OK);
  KorvHeader h{};
  ASSERT_TRUE(korv_decode_header(file_bytes(target()), &h));
  EXPECT_EQ(h.descriptor, 0x20);
  EXPECT_EQ(h.height, 9);
  EXPECT_EQ(compress_tif_file(tif.c_str(), target().c_str(), COMPRESS_FORMAT_JTIF, 20, 0), ERR_OK);
}

}  // namespace
