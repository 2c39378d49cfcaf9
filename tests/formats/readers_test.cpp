// The GIF, PCX and BMP readers: what our writers make reads back exactly, and
// the header, palette and row rules of each format, hostile fields included.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/storage.h"
#include "formats/bmp/bmp.h"
#include "formats/bmp/bmp_writer.h"
#include "formats/compress_source.h"
#include "formats/gif/gif.h"
#include "formats/gif/gif_lzw.h"
#include "formats/gif/gif_writer.h"
#include "formats/pcx/pcx.h"
#include "formats/pcx/pcx_rle.h"
#include "formats/pcx/pcx_writer.h"
#include "formats/reader_contract.h"
#include "platform/memory/heap.h"
#include "tests/core/machine_fixture.h"
#include "tests/support/indexed_records.h"
#include "tests/support/scratch_dir.h"

namespace {

using Bytes = std::string;

void put16(Bytes& b, int v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>((v >> 8) & 0xFF);
}
void put32(Bytes& b, uint32_t v) {
  put16(b, static_cast<int>(v & 0xFFFF));
  put16(b, static_cast<int>(v >> 16));
}

using Loader = ErrorCode (*)(const char*, BitMap&, int, StorePrefs, int, int);

class ReadersTest : public MachineTest {
 protected:
  void TearDown() override {
    bitmap_free(bm_);
    bitmap_free(codec_source_bitmap);
    compress_source_reset();
    file_io_reset();
    gif_lzw_reset();
    pcx_stream_reset();
    MachineTest::TearDown();
  }
  int load(Loader loader, const Bytes& file, StorePrefs prefs = STORE_ANY) {
    return loader(dir_.write("f", file).c_str(), bm_, LOAD_TO_BITMAP, prefs, 0, 0);
  }
  // A file a reader refuses, and the code it gives.
  struct Refused {
    const char* name;
    Bytes file;
    int result;
  };
  // Each file gives its code and leaves no storage behind.
  void expect_refused(Loader loader, const std::vector<Refused>& files) {
    for (const Refused& f : files) {
      EXPECT_EQ(load(loader, f.file), f.result) << f.name;
      EXPECT_FALSE(bm_.Flags & BMF_ALLOCATED) << f.name;
    }
  }
  // The record's rows, top line first, widened to one byte a pixel (or its bytes).
  std::vector<std::vector<uint8_t>> top_rows() {
    std::vector<std::vector<uint8_t>> rows;
    const bool top = bm_.Origin & 2;
    for (int y = 0; y < bm_.Height; ++y) {
      std::vector<uint8_t> row(bm_.BytesPerLine + bm_.Width);
      EXPECT_EQ(bitmap_get_row(bm_, row.data(), top ? y : bm_.Height - 1 - y, bm_.BytesPerLine), bm_.BytesPerLine);
      if (bm_.BitsPerPixel < 8) line_convert_depth(row.data(), 8, bm_.BitsPerPixel, bm_.Width);
      row.resize(bm_.BitsPerPixel <= 8 ? bm_.Width : bm_.Width * bm_.BitsPerPixel / 8);
      rows.push_back(row);
    }
    return rows;
  }
  BitMap bm_;
  ScratchDir dir_;
};

// Every depth each writer offers reads back as the picture it was given.
TEST_F(ReadersTest, OurFilesReadBackExactly) {
  struct Case {
    const char* name;
    int record_bits, colours;
    std::function<int(const char*, BitMap&)> save;
    Loader loader;
  };
  const Case cases[] = {
      {"gif 8", 8, 256, [](const char* p, BitMap& b) { return gif_save(p, b, 8); }, gif_load},
      {"gif of a 4-bit record", 4, 16, [](const char* p, BitMap& b) { return gif_save(p, b, 8); }, gif_load},
      {"pcx 1", 1, 2, [](const char* p, BitMap& b) { return pcx_save(p, b, 1); }, pcx_load},
      {"pcx 4", 4, 16, [](const char* p, BitMap& b) { return pcx_save(p, b, 4); }, pcx_load},
      {"pcx 8", 8, 256, [](const char* p, BitMap& b) { return pcx_save(p, b, 8); }, pcx_load},
      {"pcx 24", 8, 256, [](const char* p, BitMap& b) { return pcx_save(p, b, 24); }, pcx_load},
      {"bmp 4", 4, 16, [](const char* p, BitMap& b) { return bmp_save(p, b, 4, 1); }, bmp_load},
      {"bmp 8", 8, 256, [](const char* p, BitMap& b) { return bmp_save(p, b, 8, 1); }, bmp_load},
      {"bmp 24", 8, 256, [](const char* p, BitMap& b) { return bmp_save(p, b, 24, 1); }, bmp_load},
      {"os2 8", 8, 256, [](const char* p, BitMap& b) { return bmp_save(p, b, 8, 2); }, bmp_load},
      {"os2 24", 4, 16, [](const char* p, BitMap& b) { return bmp_save(p, b, 24, 2); }, bmp_load},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BitMap original;
    make_indexed(original, 61, 17, c.record_bits, c.colours);
    if (c.record_bits == 1) {  // PCX 1-bit output thresholds the palette
      original.Palette = {};
      std::fill_n(original.Palette.begin() + 3, 3, 255);
    }
    const std::string path = dir_.file(c.name);
    ASSERT_EQ(c.save(path.c_str(), original), ERR_OK);
    ASSERT_EQ(c.loader(path.c_str(), bm_, LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_OK);
    EXPECT_TRUE(same_picture(record_picture(bm_), record_picture(original)));
    bitmap_free(original);
    bitmap_free(bm_);
  }
}

// GIF files of a given body: screen of 2-entry table (optional), a descriptor, root size, data.
Bytes gif_file(int width, int height, bool global, Bytes after_table, Bytes descriptor_tail, int root, Bytes data) {
  Bytes b = "GIF89a";
  put16(b, width);
  put16(b, height);
  b += static_cast<char>(global ? 0x80 : 0x00);
  b += std::string(2, '\0');
  if (global) b += std::string("\x10\x20\x30\x40\x50\x60", 6);
  b += after_table;
  b += ',';
  put16(b, 0);
  put16(b, 0);
  put16(b, width);
  put16(b, height);
  b += descriptor_tail;
  b += static_cast<char>(root);
  b += data;
  b += ';';
  return b;
}

// Root size 2: codes 4 (clear), 1, 6 (1 1), 5 (end) -> pixels 1, 1, 1.
const Bytes kThreeOnes = Bytes("\x02\x8C\x0B\x00", 4);

TEST_F(ReadersTest, GifSmallTablesLoadAsEightBits) {
  // Extensions before the image, and a local table of 4 entries replacing the global one.
  const Bytes ext = Bytes("\x21\xF9\x04\x00\x00\x00\x00\x00\x21\xFE\x02hi\x00", 14);
  const Bytes local = Bytes("\x81", 1) + Bytes("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C", 12);
  ASSERT_EQ(load(gif_load, gif_file(3, 1, true, ext, local, 2, kThreeOnes)), ERR_OK);
  EXPECT_EQ(bm_.BitsPerPixel, 8);
  EXPECT_EQ(bm_.Colors, 4);
  EXPECT_EQ(bm_.Format, FMT_GIF);
  EXPECT_EQ(bm_.Origin, ORIGIN_BOTTOM_LEFT);
  EXPECT_EQ(bm_.Palette[3], 4);
  EXPECT_EQ(top_rows()[0], (std::vector<uint8_t>{1, 1, 1}));
  bitmap_free(bm_);
  // No table at all: the indices are grey levels.
  ASSERT_EQ(load(gif_load, gif_file(3, 1, false, "", Bytes(1, '\0'), 2, kThreeOnes)), ERR_OK);
  EXPECT_EQ(bm_.Colors, 256);
  EXPECT_EQ(bm_.Palette[3 * 200], 200);
  EXPECT_TRUE(bm_.Flags & BMF_GREY);
}

TEST_F(ReadersTest, GifDataErrors) {
  const Bytes plain(1, '\0');
  expect_refused(
      gif_load,
      {
          {"not gif", "GIF", ERR_BAD_FORMAT},
          {"width 0", gif_file(0, 1, true, "", plain, 2, kThreeOnes), ERR_BAD_FORMAT},
          {"height 0", gif_file(3, 0, true, "", plain, 2, kThreeOnes), ERR_BAD_FORMAT},
          {"root size 9", gif_file(3, 1, true, "", plain, 9, kThreeOnes), ERR_BAD_FORMAT},
          {"root size 1", gif_file(3, 1, true, "", plain, 1, kThreeOnes), ERR_BAD_FORMAT},
          {"no image", Bytes("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14), ERR_READ},
          {"data cut short", gif_file(3, 2, true, "", plain, 2, Bytes("\x01\x8C", 2)).substr(0, 32), ERR_READ},
          {"invalid code", gif_file(3, 1, true, "", plain, 2, Bytes("\x01\x3C\x00", 3)), ERR_BAD_FORMAT},
      });
  // An end code before the last line is no error; the missing lines are 0.
  ASSERT_EQ(load(gif_load, gif_file(2, 3, true, "", plain, 2, kThreeOnes)), ERR_OK);
  EXPECT_EQ(top_rows(), (std::vector<std::vector<uint8_t>>{{1, 1}, {1, 0}, {0, 0}}));
  bitmap_free(bm_);
  EXPECT_EQ(load(gif_load, gif_file(3, 1, true, "", plain, 2, kThreeOnes), STORE_FILE_BACKED), ERR_UNSUITABLE);
  EXPECT_FALSE(bm_.Flags & BMF_ALLOCATED);
}

Bytes pcx_file(int bits, int planes, int xmin, int xmax, int ymax, int line_bytes, Bytes palette16, Bytes data) {
  Bytes h(128, '\0');
  h[0] = 10;
  h[1] = 5;
  h[2] = 1;
  h[3] = static_cast<char>(bits);
  h[4] = static_cast<char>(xmin);
  h[8] = static_cast<char>(xmax & 0xFF);
  h[9] = static_cast<char>(xmax >> 8);
  h[10] = static_cast<char>(ymax);
  std::copy(palette16.begin(), palette16.end(), h.begin() + 16);
  h[65] = static_cast<char>(planes);
  h[66] = static_cast<char>(line_bytes & 0xFF);
  h[67] = static_cast<char>(line_bytes >> 8);
  return h + data;
}

TEST_F(ReadersTest, PcxHeadersPalettesAndPlanes) {
  // A 1-bit file whose header palette is black twice reads as black and white.
  ASSERT_EQ(load(pcx_load, pcx_file(1, 1, 0, 7, 0, 2, Bytes(6, '\0'), "\xAA\x00")), ERR_OK);
  EXPECT_EQ(bm_.Colors, 2);
  EXPECT_EQ(std::vector<uint8_t>(bm_.Palette.begin(), bm_.Palette.begin() + 6),
            (std::vector<uint8_t>{0, 0, 0, 255, 255, 255}));
  EXPECT_EQ(top_rows()[0], (std::vector<uint8_t>{1, 0, 1, 0, 1, 0, 1, 0}));
  bitmap_free(bm_);
  // Four 1-bit planes: column bytes 80h, 00h, 80h, 00h make pixel 0 of value 5.
  ASSERT_EQ(load(pcx_load, pcx_file(1, 4, 0, 1, 0, 2, "", Bytes("\x80\x00\x00\x00\x80\x00\x00\x00", 8))), ERR_OK);
  EXPECT_EQ(bm_.BitsPerPixel, 4);
  EXPECT_EQ(top_rows()[0], (std::vector<uint8_t>{5, 0}));
  bitmap_free(bm_);
  // Three 8-bit planes are R, G, B.
  ASSERT_EQ(load(pcx_load, pcx_file(8, 3, 0, 0, 0, 2, "", Bytes("\x0A\x00\x0B\x00\x0C\x00", 6))), ERR_OK);
  EXPECT_EQ(bm_.Colors, 0);
  EXPECT_EQ(bm_.ColorOrder, COLOR_ORDER_RGB);
  EXPECT_EQ(top_rows()[0], (std::vector<uint8_t>{10, 11, 12}));
  bitmap_free(bm_);
  // A bytes-per-line field far beyond the width: each line is consumed whole, what fits is kept.
  Bytes wide = "\x07\x08" + Bytes("\xFF\x00\xFF\x00\xFF\x00\xFF\x00\xE4\x00", 10) + "\x09\x0A" +
               Bytes("\xFF\x00\xFF\x00\xFF\x00\xFF\x00\xE4\x00", 10) + '\x0C' + Bytes(768, '\x01');
  ASSERT_EQ(load(pcx_load, pcx_file(8, 1, 0, 1, 1, 290, "", wide)), ERR_OK);
  EXPECT_EQ(top_rows(), (std::vector<std::vector<uint8_t>>{{7, 8}, {9, 10}}));
  bitmap_free(bm_);

  expect_refused(pcx_load,
                 {
                     {"short header", Bytes(100, '\x0A'), ERR_BAD_FORMAT},
                     {"xmax below xmin", pcx_file(8, 1, 5, 4, 0, 2, "", ""), ERR_BAD_FORMAT},
                     {"line shorter than the width", pcx_file(8, 1, 0, 9, 0, 4, "", ""), ERR_BAD_FORMAT},
                     {"two bits a pixel", pcx_file(2, 1, 0, 3, 0, 2, "", ""), ERR_BAD_FORMAT},
                     {"256 colours without marker", pcx_file(8, 1, 0, 1, 0, 2, "", Bytes(800, '\x05')), ERR_READ},
                 });
}

Bytes bmp_file(int info_size, int32_t width, int32_t height, int bits, uint32_t compression, uint32_t colours_used,
               Bytes palette, uint32_t gap, Bytes pixels) {
  Bytes info;
  put32(info, static_cast<uint32_t>(info_size));
  if (info_size == 12) {
    put16(info, width);
    put16(info, height);
    put16(info, 1);
    put16(info, bits);
  } else {
    put32(info, static_cast<uint32_t>(width));
    put32(info, static_cast<uint32_t>(height));
    put16(info, 1);
    put16(info, bits);
    put32(info, compression);
    put32(info, 0);
    put32(info, 0);
    put32(info, 0);
    put32(info, colours_used);
    put32(info, 0);
    info.resize(static_cast<size_t>(info_size), '\0');
  }
  const uint32_t offset = 14 + static_cast<uint32_t>(info.size() + palette.size()) + gap;
  Bytes b = "BM";
  put32(b, offset + static_cast<uint32_t>(pixels.size()));
  put32(b, 0);
  put32(b, offset);
  return b + info + palette + Bytes(gap, '\x77') + pixels;
}

TEST_F(ReadersTest, BmpHeaderPaletteAndRowRules) {
  // Two palette entries declared; a V5 header of 124 bytes; a gap before the pixels.
  const Bytes two = Bytes("\x03\x02\x01\x00\x06\x05\x04\x00", 8);
  const Bytes rows = Bytes("\x00\x01\x01\x00\x01\x00\x00\x00", 8);  // bottom line first
  ASSERT_EQ(load(bmp_load, bmp_file(124, 3, 2, 8, 0, 2, two, 5, rows)), ERR_OK);
  EXPECT_EQ(bm_.Colors, 2);
  EXPECT_EQ(std::vector<uint8_t>(bm_.Palette.begin(), bm_.Palette.begin() + 6),
            (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(top_rows(), (std::vector<std::vector<uint8_t>>{{1, 0, 0}, {0, 1, 1}}));
  bitmap_free(bm_);
  // A negative height is a top-down file.
  ASSERT_EQ(load(bmp_load, bmp_file(40, 3, -2, 8, 0, 2, two, 0, rows)), ERR_OK);
  EXPECT_EQ(top_rows(), (std::vector<std::vector<uint8_t>>{{0, 1, 1}, {1, 0, 0}}));
  bitmap_free(bm_);
  // OS/2: 3-byte entries, 2^bits of them.
  ASSERT_EQ(load(bmp_load, bmp_file(12, 3, 1, 1, 0, 0, "\x03\x02\x01\x06\x05\x04", 0, Bytes("\xA0\0\0\0", 4))), ERR_OK);
  EXPECT_EQ(bm_.Format, FMT_BMP);
  EXPECT_EQ(bm_.Palette[3], 4);
  EXPECT_EQ(top_rows()[0], (std::vector<uint8_t>{1, 0, 1}));
  bitmap_free(bm_);
  // RLE8: a run, end of line, a literal, end of bitmap.
  ASSERT_EQ(load(bmp_load,
                 bmp_file(40, 3, 2, 8, 1, 2, two, 0, Bytes("\x03\x01\x00\x00\x00\x03\x01\x00\x01\x00\x00\x01", 12))),
            ERR_OK);
  EXPECT_EQ(top_rows(), (std::vector<std::vector<uint8_t>>{{1, 0, 1}, {1, 1, 1}}));
  bitmap_free(bm_);

  expect_refused(
      bmp_load,
      {
          {"not bmp", "BX" + Bytes(60, '\0'), ERR_BAD_FORMAT},
          {"two bits a pixel", bmp_file(40, 3, 1, 2, 0, 0, Bytes(16, '\0'), 0, Bytes(4, '\0')), ERR_BAD_FORMAT},
          {"seven bits a pixel", bmp_file(40, 3, 1, 7, 0, 0, "", 0, Bytes(4, '\0')), ERR_BAD_FORMAT},
          {"bit fields", bmp_file(40, 1, 1, 32, 3, 0, "", 0, Bytes(16, '\0')), ERR_BAD_FORMAT},
          {"rle8 at 4 bits", bmp_file(40, 1, 1, 4, 1, 0, Bytes(64, '\0'), 0, Bytes(4, '\0')), ERR_BAD_FORMAT},
          {"top-down rle", bmp_file(40, 1, -1, 8, 1, 1, Bytes(4, '\0'), 0, Bytes(4, '\0')), ERR_BAD_FORMAT},
          {"width 0", bmp_file(40, 0, 1, 24, 0, 0, "", 0, ""), ERR_BAD_FORMAT},
          {"width beyond 16 bits", bmp_file(40, 70000, 1, 24, 0, 0, "", 0, ""), ERR_BAD_FORMAT},
          {"short palette", bmp_file(40, 1, 1, 8, 0, 0, Bytes(10, '\0'), 0, ""), ERR_READ},
          {"short pixel data", bmp_file(40, 4, 4, 24, 0, 0, "", 0, Bytes(40, '\0')), ERR_READ},
          {"short rle data", bmp_file(40, 4, 4, 8, 1, 1, Bytes(4, '\0'), 0, Bytes("\x04\x00\x00\x00", 4)), ERR_READ},
      });
}

// A deep BMP stays in its file; a PCX file-backed image decodes rows in order
// without starting over, and still answers rows asked for out of order.
TEST_F(ReadersTest, FileBackedRowsMatchLoadedRows) {
  struct Case {
    const char* name;
    int bits;
    std::function<int(const char*, BitMap&)> save;
    Loader loader;
  };
  const Case cases[] = {
      {"bmp 24", 24, [](const char* p, BitMap& b) { return bmp_save(p, b, 24, 1); }, bmp_load},
      {"pcx 8", 8, [](const char* p, BitMap& b) { return pcx_save(p, b, 8); }, pcx_load},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BitMap original, kept;
    make_indexed(original, 300, 250, 8, 256);  // larger than the 32 KB cache
    const std::string path = dir_.file(c.name);
    ASSERT_EQ(c.save(path.c_str(), original), ERR_OK);
    ASSERT_EQ(c.loader(path.c_str(), bm_, LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_OK);
    ASSERT_EQ(c.loader(path.c_str(), kept, LOAD_TO_BITMAP, STORE_FILE_BACKED, 0, 0), ERR_OK);
    ASSERT_TRUE(kept.Flags & BMF_FILE_BACKED);
    EXPECT_TRUE(same_picture(record_picture(kept), record_picture(bm_)));
    // Backwards through the rows: every read restarts or seeks.
    std::vector<uint8_t> a(bm_.BytesPerLine), b(bm_.BytesPerLine);
    const bool same_order = (kept.Origin & 2) == (bm_.Origin & 2);
    for (int r = bm_.Height - 1; r >= 0; r -= 37) {
      EXPECT_GE(bitmap_get_row(bm_, a.data(), r, bm_.BytesPerLine), 0);
      EXPECT_GE(bitmap_get_row(kept, b.data(), same_order ? r : bm_.Height - 1 - r, bm_.BytesPerLine), 0);
      EXPECT_EQ(a, b) << r;
    }
    bitmap_free(kept);
    bitmap_free(original);
    bitmap_free(bm_);
  }
}

// A pixel offset near the end of the 32-bit range: rows left in the file lie
// beyond its end and deliver nothing, instead of wrapping the position back
// into the file.
TEST_F(ReadersTest, FileBackedRowsBeyondReachFailCleanly) {
  BitMap original;
  make_indexed(original, 40, 30, 8, 256);
  const std::string path = dir_.file("far.bmp");
  ASSERT_EQ(bmp_save(path.c_str(), original, 24, 1), ERR_OK);
  bitmap_free(original);
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(10);
    const char far_offset[4] = {'\x00', '\xFF', '\xFF', '\x7F'};
    f.write(far_offset, 4);
  }
  ASSERT_EQ(bmp_load(path.c_str(), bm_, LOAD_TO_BITMAP, STORE_FILE_BACKED, 0, 0), ERR_OK);
  std::vector<uint8_t> row(bm_.BytesPerLine, 0xAA);
  for (int r : {0, bm_.Height - 1}) EXPECT_EQ(bitmap_get_row(bm_, row.data(), r, bm_.BytesPerLine), 0) << r;
}

// A record that already holds storage of the file's size is re-used, even when
// the file is asked to stay in place: its rows are the picture, top line first.
TEST_F(ReadersTest, BmpIntoAReusedRecordKeepsItsRowOrder) {
  BitMap original;
  make_indexed(original, 9, 5, 8, 256);
  const std::string path = dir_.file("a.bmp");
  ASSERT_EQ(bmp_save(path.c_str(), original, 24, BMP_KIND_WINDOWS), ERR_OK);
  bitmap_init(bm_, 9, 5, 24);
  bm_.Format = FMT_BMP;
  ASSERT_EQ(bitmap_allocate(bm_, STORE_ANY), ERR_OK);
  ASSERT_EQ(bmp_load(path.c_str(), bm_, LOAD_TO_BITMAP, STORE_FILE_BACKED, 0, 0), ERR_OK);
  EXPECT_FALSE(bm_.Flags & BMF_FILE_BACKED);
  EXPECT_TRUE(same_picture(record_picture(bm_), record_picture(original)));
  bitmap_free(original);
}

// Reads in order go on where the last one stopped: spoiling the rows already
// decoded does not change the next ones, while a read from before them starts over.
TEST_F(ReadersTest, PcxFileBackedReadsGoOnWhereTheyStopped) {
  BitMap original;
  make_indexed(original, 200, 40, 8, 256);
  const std::string path = dir_.file("a.pcx");
  ASSERT_EQ(pcx_save(path.c_str(), original, 8), ERR_OK);
  bitmap_free(original);
  ASSERT_EQ(pcx_load(path.c_str(), bm_, LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_OK);
  const std::vector<std::vector<uint8_t>> want = top_rows();
  bitmap_free(bm_);

  int h = file_open(path, FILE_READ_ONLY, FILE_PERM_READ);
  PcxFileBackedState state{};
  state.data_position = state.file_position = 128;
  state.chunk = 200;
  EXPECT_EQ(pcx_filebacked_begin(), ERR_OK);
  std::vector<uint8_t> got(2000);
  ASSERT_EQ(pcx_filebacked_read(h, 0, got.data(), 2000, &state), 2000);  // rows 0-9 of 200 bytes
  EXPECT_EQ(std::vector<uint8_t>(got.begin() + 1800, got.begin() + 2000), want[9]);
  EXPECT_EQ(state.decoded, 2000);
  {  // spoil the coded bytes of the first rows
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(128);
    f << std::string(64, '\xC9');
  }
  ASSERT_EQ(pcx_filebacked_read(h, 2000, got.data(), 400, &state), 400);  // rows 10 and 11
  EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 200), want[10]);
  EXPECT_EQ(std::vector<uint8_t>(got.begin() + 200, got.begin() + 400), want[11]);
  ASSERT_EQ(pcx_filebacked_read(h, 0, got.data(), 200, &state), 200);  // starts over on the spoiled bytes
  EXPECT_NE(std::vector<uint8_t>(got.begin(), got.begin() + 200), want[0]);
  pcx_filebacked_end(h, &state);
}

TEST_F(ReadersTest, CompressionSourceOpeners) {
  int w = 0, h = 0;
  uint8_t grey = 9;
  BitMap deep, four;
  make_indexed(deep, 20, 10, 8, 256);
  make_indexed(four, 20, 10, 4, 16);
  const std::string bmp24 = dir_.file("a.bmp"), bmp4 = dir_.file("b.bmp"), pcx4 = dir_.file("c.pcx"),
                    gif = dir_.file("d.gif");
  ASSERT_EQ(bmp_save(bmp24.c_str(), deep, 24, 1), ERR_OK);
  ASSERT_EQ(bmp_save(bmp4.c_str(), four, 4, 1), ERR_OK);
  ASSERT_EQ(pcx_save(pcx4.c_str(), four, 4), ERR_OK);
  ASSERT_EQ(gif_save(gif.c_str(), four, 8), ERR_OK);

  ASSERT_EQ(bmp_compress_source_open(bmp24.c_str(), &w, &h, STORE_ANY, 0, &grey), SOURCE_OPENED);
  EXPECT_TRUE(codec_source_bitmap.Flags & BMF_FILE_BACKED);
  EXPECT_EQ(w, 20);
  EXPECT_EQ(h, 10);
  // The first row delivered is the top line: pixel 0 of row 0 is index 0.
  std::vector<uint8_t> row(60);
  ASSERT_EQ(compress_source_read_rows(row.data(), 1), 1);
  EXPECT_EQ(row[2], deep.Palette[0]);
  compress_source_close();

  EXPECT_EQ(bmp_compress_source_open(bmp4.c_str(), &w, &h, STORE_ANY, 0, &grey), SOURCE_UNSUITABLE);
  EXPECT_FALSE(codec_source_bitmap.Flags & BMF_ALLOCATED);
  EXPECT_EQ(pcx_compress_source_open(pcx4.c_str(), &w, &h, STORE_ANY, 0, &grey), SOURCE_UNSUITABLE);
  EXPECT_FALSE(codec_source_bitmap.Flags & BMF_ALLOCATED);
  ASSERT_EQ(gif_compress_source_open(gif.c_str(), &w, &h, STORE_ANY, 2, &grey), SOURCE_OPENED);
  EXPECT_EQ(grey, 0);
  compress_source_close();
  EXPECT_EQ(gif_compress_source_open(dir_.file("missing").c_str(), &w, &h, STORE_ANY, 0, &grey), SOURCE_NOT_LOADED);
  bitmap_free(deep);
  bitmap_free(four);
}

// Every allocation a load makes can fail: a clean ERR_NO_MEMORY, nothing kept.
TEST_F(ReadersTest, EveryAllocationFailureIsClean) {
  BitMap original;
  make_indexed(original, 40, 30, 8, 256);
  const std::string gif = dir_.file("a.gif"), pcx = dir_.file("a.pcx"), bmp = dir_.file("a.bmp");
  ASSERT_EQ(gif_save(gif.c_str(), original, 8), ERR_OK);
  ASSERT_EQ(pcx_save(pcx.c_str(), original, 24), ERR_OK);
  ASSERT_EQ(bmp_save(bmp.c_str(), original, 8, 1), ERR_OK);
  bitmap_free(original);
  const std::pair<Loader, std::string> files[] = {{gif_load, gif}, {pcx_load, pcx}, {bmp_load, bmp}};
  for (const auto& [loader, path] : files) {
    for (int n = 1; n < 12; ++n) {
      const size_t live = platform::heap_live_count();
      platform::heap_fail_nth(n);
      int result = loader(path.c_str(), bm_, LOAD_TO_BITMAP, STORE_ANY, 0, 0);
      platform::heap_fail_nth(0);
      EXPECT_TRUE(result == ERR_OK || result == ERR_NO_MEMORY) << path << " " << n << ": " << result;
      bitmap_free(bm_);
      EXPECT_EQ(platform::heap_live_count(), live) << path << " " << n;
    }
  }
}

}  // namespace
