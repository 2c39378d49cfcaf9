/*
 * Loads small TIFF files, written by the project's own writer or assembled byte by byte, and
 * compares the resulting bitmap's rows, palette, origin and flags with known values. Most tests
 * follow one path: describe a file, write it to a scratch directory, load it into the fixture's
 * bitmap and read rows back through the bitmap's own accessor. Others open the file as a source
 * for compression or record the rows sent to a display. Tests that load several files mostly free
 * the bitmap in between, because a load can take over the storage it finds there.
 */
#include "formats/tiff/tiff_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "formats/compress_source.h"
#include "formats/tiff/fax_codec.h"
#include "formats/reader_contract.h"
#include "formats/tiff/tiff_writer.h"
#include "platform/memory/heap.h"
#include "tests/core/image_fixture.h"
#include "tests/formats/tiff/tiff_file_builder.h"
#include "tests/support/scratch_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Packs codes most significant bit first at the given widths.
Bytes pack_codes(const std::vector<std::pair<uint16_t, int>>& codes) {
  // A code must fit its width: it is OR-ed in unmasked, so higher bits would spoil the code before
  // it. Leftover bits are padded with 0 at the end.
  Bytes out;
  uint32_t acc = 0;
  int bits = 0;
  for (auto [code, width] : codes) {
    acc = acc << width | code;
    bits += width;
    while (bits >= 8) {
      out.push_back(static_cast<uint8_t>(acc >> (bits - 8)));
      bits -= 8;
    }
  }
  if (bits) out.push_back(static_cast<uint8_t>(acc << (8 - bits)));
  return out;
}

// Each test gets one bitmap and one scratch directory. TearDown puts the display hooks back, frees
// the bitmap and closes the compression source even if the test used none of them, and does so
// before the base class shuts down.
class TiffReader : public MachineTest {
 protected:
  void TearDown() override {
    reader_display_reset();
    bitmap_free(bm_);
    compress_source_close();
    MachineTest::TearDown();
  }
  // Repeated calls reuse in.tif; a test that needs two files at once has to name them.
  std::string file(const TiffFileBuilder& b, const std::string& name = "in.tif") { return dir_.write(name, b.build()); }
  int load(const std::string& path, StorePrefs prefs = STORE_ANY) {
    return tif_load(path.c_str(), bm_, LOAD_TO_BITMAP, prefs, 0, 0);
  }
  // Row r's first n bytes.
  Bytes row(int r, size_t n) {
    // Whole rows are fetched and then cut to n, so that padding at the end of a row does not enter
    // the comparison.
    Bytes out(bm_.BytesPerLine);
    EXPECT_EQ(bitmap_get_row(bm_, out.data(), r, bm_.BytesPerLine), bm_.BytesPerLine);
    out.resize(n);
    return out;
  }
  ScratchDir dir_;
  BitMap bm_;
};

TEST_F(TiffReader, OurFilesReadBackInEveryStorageKind) {
  struct Kind {
    int bpp;
    bool grey;
  };
  const StorePrefs prefs[] = {STORE_ANY, STORE_XMS_ONLY, STORE_NO_XMS | STORE_EXTENDED, STORE_DISK_ONLY,
                              STORE_FILE_BACKED};
  for (Kind k : {Kind{1, false}, Kind{8, true}, Kind{8, false}, Kind{24, false}}) {
    BitMap original;
    make_image(original, 301, 57, k.bpp);
    write_rows(original, pattern_rows(original, [](int r, int i) { return static_cast<uint8_t>(r * 31 + i * 7); }));
    // The colour palette is i * 3, i * 4, i * 5 modulo 256, so entry 1 is (3, 4, 5). No channel
    // matches another, and a swap of channels would show.
    for (int i = 0; i < 256; ++i)
      for (int c = 0; c < 3; ++c) original.Palette[3 * i + c] = static_cast<uint8_t>(k.grey ? i : i * (c + 3));
    if (k.bpp == 1) original.Palette = {0, 0, 0, 255, 255, 255};
    const std::string path = dir_.file("ours.tif");
    ASSERT_EQ(tif_save(path.c_str(), original, k.bpp), ERR_OK);
    const Rows want = read_rows(original);
    for (StorePrefs p : prefs) {
      SCOPED_TRACE(std::to_string(k.bpp) + (k.grey ? " grey" : "") + " prefs " + std::to_string(p));
      ASSERT_EQ(load(path, p), ERR_OK);
      EXPECT_EQ(bm_.Format, FMT_TIF);
      EXPECT_EQ(bm_.Origin, ORIGIN_TOP_LEFT);
      EXPECT_EQ(bm_.BitsPerPixel, k.bpp);
      // 301 pixels of 1 bit need 38 bytes (304 bits); the deeper kinds fill whole bytes, 301 or
      // 903 of them.
      const size_t n = k.bpp == 1 ? 38 : 301 * k.bpp / 8;
      for (int r = 0; r < 57; ++r) ASSERT_EQ(row(r, n), Bytes(want[r].begin(), want[r].begin() + n)) << r;
      if (k.bpp == 8) {
        EXPECT_EQ(bm_.Palette, original.Palette);
        EXPECT_EQ((bm_.Flags & BMF_GREY) != 0, k.grey);
      }
      if (k.bpp == 1) {
        EXPECT_EQ(Bytes(bm_.Palette.begin(), bm_.Palette.begin() + 6), (Bytes{0, 0, 0, 255, 255, 255}));
      }
      // Freed so that the next preference gets storage of its own kind and not what the last one
      // left.
      bitmap_free(bm_);
    }
    bitmap_free(original);
  }
}

TEST_F(TiffReader, BothByteOrdersGiveTheSameImage) {
  for (bool big : {false, true}) {
    auto b = TiffFileBuilder::image(3, 2, 8, 3);
    b.big_endian = big;
    // A TIFF colour map holds all reds, then all greens, then all blues, in 16 bits each. The
    // bitmap's palette is interleaved bytes, so red of entry 1 lands at 3 and green of entry 2 at
    // 3 * 2 + 1 = 7, each with its high byte: 0x8000 becomes 128.
    std::vector<uint32_t> map(768, 0);
    map[1] = 0xFF00;        // red of entry 1
    map[256 + 2] = 0x8000;  // green of entry 2
    b.add(320, 3, map).short_tag(278, 1);
    b.strips = {{0, 1, 2}, {2, 1, 0}};
    ASSERT_EQ(load(file(b)), ERR_OK) << big;
    EXPECT_EQ(row(0, 3), (Bytes{0, 1, 2}));
    EXPECT_EQ(row(1, 3), (Bytes{2, 1, 0}));
    EXPECT_EQ(bm_.Colors, 256);
    EXPECT_EQ(bm_.Palette[3], 255);
    EXPECT_EQ(bm_.Palette[7], 128);
    EXPECT_FALSE(bm_.Flags & BMF_GREY);
    bitmap_free(bm_);
  }
}

TEST_F(TiffReader, AColourMapGivesThePaletteWhateverThePhotometric) {
  for (uint32_t photometric : {0u, 1u, 2u, 3u}) {
    auto b = TiffFileBuilder::image(2, 1, 4, photometric);
    // Four bits give 16 entries, so the map has 3 * 16 values and its greens start at 16.
    std::vector<uint32_t> map(48, 0);
    map[1] = 0xFF00;        // red of entry 1
    map[16 + 15] = 0x4000;  // green of entry 15
    b.add(320, 3, map);
    b.strips = {{0x1F}};
    ASSERT_EQ(load(file(b)), ERR_OK) << photometric;
    EXPECT_EQ(row(0, 1), (Bytes{0x1F}));
    EXPECT_EQ(bm_.Colors, 16) << photometric;
    EXPECT_EQ(Bytes(bm_.Palette.begin(), bm_.Palette.begin() + 6), (Bytes{0, 0, 0, 255, 0, 0})) << photometric;
    EXPECT_EQ(bm_.Palette[3 * 15 + 1], 0x40) << photometric;
    EXPECT_FALSE(bm_.Flags & BMF_GREY) << photometric;
    bitmap_free(bm_);
  }
}

TEST_F(TiffReader, GreyPalettesByPhotometricAndDepth) {
  auto b = TiffFileBuilder::image(2, 1, 4, 1);
  b.strips = {{0x0F}};
  ASSERT_EQ(load(file(b)), ERR_OK);
  EXPECT_EQ(bm_.Colors, 16);
  // The 16 greys sit in the middle of their steps: 0 * 16 + 8 = 8 for the first and 15 * 16 + 8 =
  // 248 for the last, which starts at byte 45.
  EXPECT_EQ(bm_.Palette[0], 8);
  EXPECT_EQ(bm_.Palette[45], 248);
  EXPECT_TRUE(bm_.Flags & BMF_GREY);
  bitmap_free(bm_);
  b = TiffFileBuilder::image(8, 1, 1, 0);
  b.strips = {{0x80}};
  ASSERT_EQ(load(file(b)), ERR_OK);
  EXPECT_EQ(bm_.Colors, 2);
  // Photometric 0 means that 0 is white, so the palette is turned round and the pixel bits stay as
  // stored.
  EXPECT_EQ(Bytes(bm_.Palette.begin(), bm_.Palette.begin() + 6), (Bytes{255, 255, 255, 0, 0, 0}));
}

TEST_F(TiffReader, OrientationSetsTheOrigin) {
  // Orientation 0 is this test's sign for leaving the tag out, which must act like orientation 1.
  for (auto [orientation, origin] : {std::pair{1, 2}, std::pair{4, 0}, std::pair{0, 2}}) {
    auto b = TiffFileBuilder::image(1, 1, 8, 1);
    if (orientation) b.short_tag(274, orientation);
    b.strips = {{7}};
    ASSERT_EQ(load(file(b)), ERR_OK);
    EXPECT_EQ(bm_.Origin, origin) << orientation;
    bitmap_free(bm_);
  }
}

TEST_F(TiffReader, RowsAreFoundFromTheirStrips) {
  // Two rows a strip, each strip padded with junk; the last strip is short.
  auto b = TiffFileBuilder::image(3, 5, 8, 1);
  b.short_tag(278, 2);
  b.strips = {{1, 2, 3, 4, 5, 6, 99, 99}, {7, 8, 9, 10, 11, 12, 99}, {13, 14}};
  ASSERT_EQ(load(file(b)), ERR_OK);
  // Row r starts with 3 * r + 1. Were the strips read as one stream, row 2 would begin with the
  // junk 99 and not with 7.
  for (int r = 0; r < 4; ++r) EXPECT_EQ(row(r, 3), (Bytes{uint8_t(3 * r + 1), uint8_t(3 * r + 2), uint8_t(3 * r + 3)}));
  // The file ends inside the last row: what is missing is 0.
  EXPECT_EQ(row(4, 3), (Bytes{13, 14, 0}));
}

TEST_F(TiffReader, FilesItCannotRenderAreRefused) {
  // Each change spoils one thing in a file that would otherwise load. It finds the entries by
  // position: 0 width, 1 height, 2 bits, 3 photometric.
  struct Case {
    const char* name;
    std::function<void(TiffFileBuilder&)> change;
    int result;
  };
  const Case cases[] = {
      {"no width", [](TiffFileBuilder& b) { b.entries.erase(b.entries.begin()); }, ERR_BAD_FORMAT},
      {"no length", [](TiffFileBuilder& b) { b.entries.erase(b.entries.begin() + 1); }, ERR_BAD_FORMAT},
      {"16 bits", [](TiffFileBuilder& b) { b.entries[2].values = {16}; }, ERR_BAD_FORMAT},
      {"16,16,16",
       [](TiffFileBuilder& b) {
         // Samples per pixel and photometric are made to agree with three values, which leaves the
         // depth of 16 as the reason to refuse.
         b.entries[2].values = {16, 16, 16};
         b.short_tag(277, 3);
         b.entries[3].values = {2};
       },
       ERR_BAD_FORMAT},
      {"two samples", [](TiffFileBuilder& b) { b.short_tag(277, 2); }, ERR_BAD_FORMAT},
      {"planes",
       [](TiffFileBuilder& b) {
         b.entries[2].values = {8, 8, 8};
         b.short_tag(277, 3).short_tag(284, 2);
         b.entries[3].values = {2};
       },
       ERR_BAD_FORMAT},
      {"tiles", [](TiffFileBuilder& b) { b.short_tag(322, 16).short_tag(323, 16); }, ERR_BAD_FORMAT},
      {"bits reversed", [](TiffFileBuilder& b) { b.short_tag(266, 2); }, ERR_BAD_FORMAT},
      {"signed samples", [](TiffFileBuilder& b) { b.short_tag(339, 2); }, ERR_BAD_FORMAT},
      {"CMYK", [](TiffFileBuilder& b) { b.entries[3].values = {5}; }, ERR_BAD_FORMAT},
      {"palette without map", [](TiffFileBuilder& b) { b.entries[3].values = {3}; }, ERR_BAD_FORMAT},
      {"no strip offsets", [](TiffFileBuilder& b) { b.strip_offsets = false; }, ERR_BAD_FORMAT},
      {"counts differ",
       [](TiffFileBuilder& b) {
         // The builder's own count entry is switched off first, or the directory would hold tag
         // 279 twice. Two counts then face a single strip.
         b.strip_byte_counts = false;
         b.add(279, 4, {4, 4});
       },
       ERR_BAD_FORMAT},
      {"JPEG", [](TiffFileBuilder& b) { b.short_tag(259, 6); }, ERR_TIF_COMPRESSION},
      {"fax group 3", [](TiffFileBuilder& b) { b.short_tag(259, 3); }, ERR_TIF_COMPRESSION},
  };
  for (const Case& c : cases) {
    auto b = TiffFileBuilder::image(4, 2, 8, 1);
    b.strips = {{1, 2, 3, 4, 5, 6, 7, 8}};
    c.change(b);
    EXPECT_EQ(load(file(b)), c.result) << c.name;
    // A refused file must leave no storage behind in the bitmap.
    EXPECT_FALSE(bm_.Flags & BMF_ALLOCATED) << c.name;
  }
  EXPECT_EQ(tif_load(nullptr, bm_, LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_NO_NAME);
  EXPECT_EQ(load(dir_.file("missing.tif")), ERR_OPEN);
  EXPECT_EQ(load(dir_.write("text.tif", "not a TIFF file at all")), ERR_BAD_FORMAT);
}

TEST_F(TiffReader, PackBitsRows) {
  auto b = TiffFileBuilder::image(5, 2, 8, 1);
  b.short_tag(259, 32773);
  // 128 does nothing; 255 repeats twice; a run past the row is cut there.
  b.strips = {{128, 255, 9, 2, 1, 2, 3, 0xFC, 4}};
  // A control byte n above 128 repeats the next byte 257 - n times: 255 gives two 9s, and 0xFC
  // gives five 4s, a full row. Control byte 2 copies the three bytes after it.
  ASSERT_EQ(load(file(b)), ERR_OK);
  EXPECT_EQ(row(0, 5), (Bytes{9, 9, 1, 2, 3}));
  EXPECT_EQ(row(1, 5), (Bytes{4, 4, 4, 4, 4}));
}

TEST_F(TiffReader, LzwStripsWithPredictor) {
  // Clear, 10, 1, 1, 1 (differences), end; 9-bit codes.
  auto b = TiffFileBuilder::image(4, 2, 8, 1);
  b.short_tag(259, 5).short_tag(317, 2).short_tag(278, 1);
  b.strips = {pack_codes({{256, 9}, {10, 9}, {1, 9}, {1, 9}, {1, 9}, {257, 9}}),
              pack_codes({{256, 9}, {200, 9}, {5, 9}, {257, 9}})};  // a short strip: the rest is 0
  ASSERT_EQ(load(file(b)), ERR_OK);
  EXPECT_EQ(row(0, 4), (Bytes{10, 11, 12, 13}));
  // The short strip yields only 200 and 5. The missing differences count as 0, so the sum stays at
  // 205 up to the end of the row.
  EXPECT_EQ(row(1, 4), (Bytes{200, 205, 205, 205}));
}

// A damaged strip is no failed file: it keeps what decoded before the fault,
// the rest 0, and what it decodes past its rows is dropped.
TEST_F(TiffReader, DamagedLzwStripsKeepWhatDecoded) {
  auto b = TiffFileBuilder::image(2, 2, 8, 1);
  b.short_tag(259, 5).short_tag(278, 1);
  b.strips = {pack_codes({{65, 9}, {257, 9}}),                      // does not start with Clear
              pack_codes({{256, 9}, {7, 9}, {300, 9}, {257, 9}})};  // a code past the table
  ASSERT_EQ(load(file(b)), ERR_OK);
  EXPECT_EQ(row(0, 2), (Bytes{0, 0}));
  EXPECT_EQ(row(1, 2), (Bytes{7, 0}));
  // 258 stands for the string 1, 2, so this strip decodes to five bytes for a row of two; the
  // other three must not reach the next row. The second strip has no end code and still counts in
  // full.
  b.strips = {pack_codes({{256, 9}, {1, 9}, {2, 9}, {3, 9}, {258, 9}, {257, 9}}),
              pack_codes({{256, 9}, {4, 9}, {5, 9}})};
  ASSERT_EQ(load(file(b)), ERR_OK);
  EXPECT_EQ(row(0, 2), (Bytes{1, 2}));
  EXPECT_EQ(row(1, 2), (Bytes{4, 5}));
}

// A CCITT file of bilevel rows, in strips of the given rows.
TiffFileBuilder fax_file(const std::vector<Bytes>& rows, uint32_t width, uint32_t rows_per_strip,
                         uint32_t photometric) {
  // Every strip gets an encoder of its own and every row is flushed to a byte boundary, so a strip
  // decodes without its neighbours. The last strip may hold fewer rows. rows_per_strip must be at
  // least 1, or the loop would not advance.
  auto b = TiffFileBuilder::image(width, static_cast<uint32_t>(rows.size()), 1, photometric);
  b.short_tag(259, 2).short_tag(278, rows_per_strip);
  for (size_t first = 0; first < rows.size(); first += rows_per_strip) {
    FaxEncoder e{};
    fax_encoder_init(&e, width, 0);
    for (size_t r = first; r < std::min(rows.size(), first + rows_per_strip); ++r) {
      fax_encode_line_1d(&e, rows[r].data(), width);
      fax_flush_bits(&e);
    }
    b.strips.push_back(e.output);
    fax_encoder_end(&e);
  }
  return b;
}

// The coded runs are the stored bits, whatever they mean: libtiff codes them so.
TEST_F(TiffReader, CcittStripsDecodeUnderEitherPhotometric) {
  std::vector<Bytes> rows;
  for (int r = 0; r < 100; ++r) rows.push_back({static_cast<uint8_t>(r), static_cast<uint8_t>(0xF0 ^ r)});
  auto b = fax_file(rows, 13, 16, 0);
  // 100 rows at 16 a strip make six full strips and one of 4 rows.
  EXPECT_EQ(b.strips.size(), 7u);
  ASSERT_EQ(load(file(b)), ERR_OK);
  // 13 pixels leave the low 3 bits of the second byte outside the row. They are not coded and come
  // back as 0, hence the mask 0xF8.
  for (int r = 0; r < 100; ++r) ASSERT_EQ(row(r, 2), (Bytes{rows[r][0], static_cast<uint8_t>(rows[r][1] & 0xF8)})) << r;
  bitmap_free(bm_);
  b = fax_file(rows, 13, 16, 1);
  ASSERT_EQ(load(file(b)), ERR_OK);
  EXPECT_EQ(Bytes(bm_.Palette.begin(), bm_.Palette.begin() + 6), (Bytes{0, 0, 0, 255, 255, 255}));
  for (int r = 0; r < 100; ++r) ASSERT_EQ(row(r, 2), (Bytes{rows[r][0], static_cast<uint8_t>(rows[r][1] & 0xF8)})) << r;
}

TEST_F(TiffReader, CcittStripThatFailsKeepsWhatDecoded) {
  std::vector<Bytes> rows = {{0xFF, 0x00}, {0x0F, 0xF0}, {0x00, 0xFF}};
  auto b = fax_file(rows, 16, 3, 0);
  b.strips[0].resize(3);  // the strip ends inside its second line
  ASSERT_EQ(load(file(b)), ERR_OK);
  // Row 0 is white 0, black 8, white 8: 8 + 6 + 5 = 19 bits, flushed to 3 bytes, so it survives
  // the cut whole. Row 2 has no data left and stays 0.
  EXPECT_EQ(row(0, 2), rows[0]);
  EXPECT_EQ(row(2, 2), (Bytes{0, 0}));
}

TEST_F(TiffReader, FileBackedRowsComeFromTheStrips) {
  auto b = TiffFileBuilder::image(3, 3, 8, 1);
  b.short_tag(278, 2);
  b.strips = {{1, 2, 3, 4, 5, 6, 99}, {7, 8, 9}};
  ASSERT_EQ(load(file(b), STORE_FILE_BACKED), ERR_OK);
  ASSERT_TRUE(bm_.Flags & BMF_FILE_BACKED);
  uint8_t all[9];
  // Reading row 2 before row 1 shows that a row is located by its number and not by where the last
  // read stopped.
  for (int r : {2, 1}) {
    ASSERT_EQ(bitmap_get_row(bm_, all, r, 3), 3);
    EXPECT_EQ(Bytes(all, all + 3), (Bytes{uint8_t(3 * r + 1), uint8_t(3 * r + 2), uint8_t(3 * r + 3)}));
  }
  // The read addresses the image as one run of 9 bytes. Eight bytes from offset 1 cross from the
  // first strip into the second, and the junk 99 between them must not appear.
  EXPECT_EQ(tif_filebacked_read(bm_.Handle, 1, all, 8, bm_.ProcData), 8);
  EXPECT_EQ(Bytes(all, all + 8), (Bytes{2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(TiffReader, CompressionSource) {
  auto b = TiffFileBuilder::image(2, 2, 1, 0);
  b.strips = {{0x80, 0x40}};
  int w = 0, h = 0;
  // 9 is neither 0 nor 1, so a flag that the open call never sets would be noticed.
  uint8_t grey = 9;
  EXPECT_EQ(tif_compress_source_open(file(b).c_str(), &w, &h, STORE_ANY, 2, &grey), SOURCE_UNSUITABLE);
  EXPECT_FALSE(codec_source_bitmap.Flags & BMF_ALLOCATED);
  // PackBits: loaded into storage, read from the top line whatever is asked.
  b = TiffFileBuilder::image(2, 2, 8, 1);
  b.short_tag(259, 32773);
  b.strips = {{1, 10, 20, 1, 30, 40}};
  // File-backed storage is asked for, but the rows are compressed in the file, so the source must
  // hold them decoded instead.
  ASSERT_EQ(tif_compress_source_open(file(b).c_str(), &w, &h, STORE_FILE_BACKED, 2, &grey), SOURCE_OPENED);
  EXPECT_EQ(w, 2);
  EXPECT_FALSE(codec_source_bitmap.Flags & BMF_FILE_BACKED);
  EXPECT_EQ(grey, 1);
  uint8_t rows[4];
  ASSERT_EQ(compress_source_read_rows(rows, 2), 2);
  EXPECT_EQ(Bytes(rows, rows + 4), (Bytes{10, 20, 30, 40}));
  // The source is global state and has to be closed before the next file is opened.
  compress_source_close();
  // Uncompressed: left in the file.
  b = TiffFileBuilder::image(2, 2, 8, 1);
  b.strips = {{10, 20, 30, 40}};
  ASSERT_EQ(tif_compress_source_open(file(b).c_str(), &w, &h, STORE_ANY, 0, &grey), SOURCE_OPENED);
  EXPECT_TRUE(codec_source_bitmap.Flags & BMF_FILE_BACKED);
  ASSERT_EQ(compress_source_read_rows(rows, 2), 2);
  EXPECT_EQ(Bytes(rows, rows + 4), (Bytes{10, 20, 30, 40}));
}

TEST_F(TiffReader, ReusesAStorageOfTheSameSize) {
  auto b = TiffFileBuilder::image(4, 2, 8, 1);
  b.strips = {{1, 2, 3, 4, 5, 6, 7, 8}};
  const std::string path = file(b);
  ASSERT_EQ(load(path), ERR_OK);
  uint8_t* memory = bm_.Memory;
  const size_t blocks = platform::heap_live_count();
  // Loaded again without a bitmap_free in between: the same address and the same number of blocks
  // mean that the old storage was filled anew, neither leaked nor replaced. The saved pointer is
  // only compared, never read through.
  ASSERT_EQ(load(path), ERR_OK);
  EXPECT_EQ(bm_.Memory, memory);
  EXPECT_EQ(platform::heap_live_count(), blocks);
}

TEST_F(TiffReader, EveryAllocationFailureIsClean) {
  std::vector<Bytes> rows(20, Bytes{0x3C, 0x0F});
  const std::string fax = file(fax_file(rows, 16, 8, 0), "fax.tif");
  auto b = TiffFileBuilder::image(4, 2, 8, 3);
  b.add(320, 3, std::vector<uint32_t>(768, 0x1234)).short_tag(259, 5);
  b.strips = {pack_codes({{256, 9}, {1, 9}, {2, 9}, {258, 9}, {257, 9}})};
  const std::string lzw = file(b, "lzw.tif");
  for (const std::string& path : {fax, lzw}) {
    // A strip table that cannot be had makes the directory unreadable.
    int result = ERR_NO_MEMORY;
    // Fails the first allocation, then the second and so on until a load succeeds. The bound of 40
    // keeps a load that never succeeds from looping forever, and the check after the loop then
    // reports it.
    for (int n = 1; result != ERR_OK && n < 40; ++n) {
      platform::heap_fail_nth(n);
      result = load(path);
      platform::heap_reset();
      if (result != ERR_OK) {
        EXPECT_TRUE(result == ERR_NO_MEMORY || result == ERR_BAD_FORMAT) << n;
        // A failed attempt must leave the bitmap empty, which also lets the next attempt start
        // from the same state.
        EXPECT_FALSE(bm_.Flags & BMF_ALLOCATED) << n;
      }
    }
    EXPECT_EQ(result, ERR_OK) << path;
    bitmap_free(bm_);
  }
}

}  // namespace

namespace {

// At namespace scope so that the hooks below can append to it without a capture. It only grows, so
// a test clears it before each load it checks.
std::vector<std::pair<int, int>> shown;  // (line, first byte) of every row shown

ReaderDisplay recording_display() {
  ReaderDisplay d{};
  d.vga_try_hicolor_mode = [](int*, int*, int*) { return false; };
  d.vga_set_resolution = [] { return true; };
  d.vga_load_palette = [](const uint8_t*) {};
  d.svga_pick_mode = [](int* type, int* width, int* height) {
    *type = 8;
    *width = 640;
    *height = 480;
  };
  d.vga_put_bitmap_row = [](BitMap&, const uint8_t* row, int, int, int line, int, int, int) {
    shown.push_back({line, row[0]});
    return ERR_OK;
  };
  d.targa_put_bitmap_row = [](BitMap&, const uint8_t* row, int, int line) { shown.push_back({line, row[0]}); };
  return d;
}

TEST_F(TiffReader, DisplayVariantsShowEveryDecodedRow) {
  reader_display = recording_display();
  auto b = TiffFileBuilder::image(2, 3, 8, 1);
  b.short_tag(259, 32773).short_tag(274, 4);  // bottom line first
  b.strips = {{0xFF, 10, 0xFF, 11, 0xFF, 12}};
  const std::string path = file(b);
  shown.clear();
  ASSERT_EQ(tif_load_vga(path.c_str(), bm_, LOAD_TO_VGA, STORE_ANY, 0, 0), ERR_OK);
  EXPECT_EQ(shown, (std::vector<std::pair<int, int>>{{2, 10}, {1, 11}, {0, 12}})) << "screen lines from the top";
  EXPECT_FALSE(bm_.Flags & BMF_ALLOCATED);
  shown.clear();
  ASSERT_EQ(tif_load_targa(path.c_str(), bm_, LOAD_TO_TARGA | LOAD_TO_VGA, STORE_ANY, 0, 0), ERR_OK);
  EXPECT_EQ(shown, (std::vector<std::pair<int, int>>{{0, 10}, {1, 11}, {2, 12}})) << "board lines from the bottom";
  shown.clear();
  // The plain loader fills the bitmap only and ignores the display bits, even with the recording
  // hooks in place.
  ASSERT_EQ(tif_load(path.c_str(), bm_, LOAD_TO_VGA | LOAD_TO_TARGA | LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_OK);
  EXPECT_TRUE(shown.empty());
}

}  // namespace
