/*
 * Saves small synthetic pictures as TIFF files and compares the bytes on disk with offsets, tags
 * and pixels worked out beforehand. A test typically fills the fixture's record, saves it, parses
 * the directory into a list or a tag map, then follows the strip and table offsets into the same
 * bytes. The parsing is done here without the library's TIFF reader, so a matching mistake there
 * could not hide one in the writer. The last two tests drive the handle-based writer instead:
 * open, write rows or rewrite tables, commit, close.
 */
#include "formats/tiff/tiff_writer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/palette_choice.h"
#include "platform/memory/heap.h"
#include "tests/core/image_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Folds in the highest byte first: 2A 00 gives 0, then 0 << 8 | 2A = 42. n may be at most 4 for
// the result to fit. at() throws past the end, so a file cut short fails the test instead of
// giving stray values.
uint32_t le(const Bytes& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | b.at(at + i);
  return v;
}

// One 12-byte directory entry. value holds the datum itself when it fits in four bytes, and
// otherwise the file offset where the data lies.
struct Entry {
  uint16_t tag, type;
  uint32_t count, value;
};

// The directory's entries in file order.
std::vector<Entry> entries_of(const Bytes& file) {
  std::vector<Entry> out;
  // The count is a 2-byte number right behind the 8-byte header, so entries begin at 10 and entry
  // 2 lies at 10 + 24 = 34.
  const uint32_t n = le(file, 8, 2);
  for (uint32_t i = 0; i < n; ++i) {
    const size_t at = 10 + 12 * i;
    // The value is read as four bytes even for a 2-byte type. The low half comes first in the
    // file, so a single short reads correctly only if the unused upper half is zero.
    out.push_back({static_cast<uint16_t>(le(file, at, 2)), static_cast<uint16_t>(le(file, at + 2, 2)),
                   le(file, at + 4, 4), le(file, at + 8, 4)});
  }
  return out;
}

// Loses the file order, and a repeated tag keeps its last entry. Indexing the map with an absent
// tag inserts a zeroed entry, so use count() to ask whether a tag is there.
std::map<uint16_t, Entry> by_tag(const std::vector<Entry>& entries) {
  std::map<uint16_t, Entry> m;
  for (const Entry& e : entries) m[e.tag] = e;
  return m;
}

class TiffWriter : public MachineTest {
 protected:
  void TearDown() override {
    bitmap_free(bm_);
    MachineTest::TearDown();
  }
  // An image whose row r, byte i holds the pattern.
  void make(int width, int height, int bpp) {
    make_image(bm_, width, height, bpp);
    write_rows(bm_, pattern_rows(bm_, [](int r, int i) { return static_cast<uint8_t>(r * 7 + i * 3); }));
  }
  // Entry i becomes (i, i, i), the one 8-bit palette these tests expect to be stored without a
  // colour map.
  void grey_ramp() {
    for (int i = 0; i < 256; ++i)
      bm_.Palette[3 * i] = bm_.Palette[3 * i + 1] = bm_.Palette[3 * i + 2] = static_cast<uint8_t>(i);
  }
  // Writes to the same name on each call, so the returned bytes are what is left of an earlier
  // save. The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
  Bytes save(int bits) {
    std::string path = dir_.file("out.tif");
    EXPECT_EQ(tif_save(path.c_str(), bm_, bits), ERR_OK);
    return file_bytes(path);
  }
  ScratchDir dir_;
  BitMap bm_;
};

// The last fields are file offsets or sizes in bytes: resolution is where the two resolution
// fractions start, first_strip where the pixels start.
struct LayoutCase {
  int width, height, bits;
  bool grey;
  uint16_t entries;
  uint32_t rows_per_strip, strips, strip_bytes, first_strip, resolution;
};

// The expected rows per strip equal 8191 / row bytes rounded down, but at least 1: 8191 / 100 =
// 81, 8191 / 16 = 511, and a 9000-byte row gets a strip of its own. With 13 entries the directory
// ends at 10 + 12 * 13 + 4 = 170. The fractions and three depths take 22 bytes, and two strips
// need 16 bytes of tables, so pixels start at 208. A colour map of 768 shorts adds 1536 bytes
// ahead of the fractions, giving 1706.
TEST_F(TiffWriter, LayoutCasesHoldByteForByte) {
  const LayoutCase cases[] = {
      {100, 100, 8, true, 13, 81, 2, 8100, 208, 170},
      {640, 480, 24, false, 13, 4, 120, 7680, 170 + 22 + 960, 170},
      {3000, 10, 24, false, 13, 1, 10, 9000, 170 + 22 + 80, 170},
      {100, 20, 1, false, 12, 630, 1, 260, 180, 158},
      {16, 16, 8, false, 13, 511, 1, 256, 1728, 1706},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.bits));
    make(c.width, c.height, c.bits);
    bm_.Palette = {};
    if (c.grey) grey_ramp();
    else if (c.bits == 8) bm_.Palette[3] = 255;  // entry 1 red: a colour map
    const Bytes f = save(c.bits);
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 8), (Bytes{'I', 'I', 42, 0, 8, 0, 0, 0}));
    const std::vector<Entry> entries = entries_of(f);
    // Stops the test here on a wrong count, since the loop below indexes both lists by the same i.
    ASSERT_EQ(entries.size(), c.entries);
    // Every entry, in the writer's order (not ascending).
    const uint32_t tables = c.resolution + 22, photometric = c.bits == 24 ? 2 : c.bits == 1 ? 0 : c.grey ? 1 : 3;
    // With several strips, tag 273 points to a table of offsets; with one strip it holds the
    // strip's own offset.
    std::vector<Entry> expected = {{254, 4, 1, 0},
                                   {256, 3, 1, uint32_t(c.width)},
                                   {257, 3, 1, uint32_t(c.height)},
                                   {259, 3, 1, 1},
                                   {262, 3, 1, photometric},
                                   {278, 3, 1, c.rows_per_strip},
                                   {273, 4, c.strips, c.strips > 1 ? tables : c.first_strip}};
    // The byte counts follow the offsets, four bytes per strip. A file of one strip has no tag 279
    // at all.
    if (c.strips > 1) expected.push_back({279, 4, c.strips, tables + 4 * c.strips});
    expected.push_back({282, 5, 1, c.resolution});
    expected.push_back({283, 5, 1, c.resolution + 8});
    // Three 2-byte depths do not fit in the 4-byte value, so 24-bit files point to the shorts
    // behind the two fractions. A single depth is stored in place.
    expected.push_back({258, 3, c.bits == 24 ? 3u : 1u, c.bits == 24 ? c.resolution + 16 : uint32_t(c.bits)});
    expected.push_back({277, 3, 1, c.bits == 24 ? 3u : 1u});
    expected.push_back({284, 3, 1, 1});
    if (photometric == 3) expected.push_back({320, 3, 768, 170});
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(entries[i].tag, expected[i].tag) << i;
      EXPECT_EQ(entries[i].type, expected[i].type) << i;
      EXPECT_EQ(entries[i].count, expected[i].count) << i;
      EXPECT_EQ(entries[i].value, expected[i].value) << i;
    }
    // The three depths of 8 are in the file at every tested depth, even where tag 258 does not
    // point to them, which keeps the 22-byte block constant.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(le(f, c.resolution + 16 + 2 * i, 2), 8u);
    EXPECT_EQ(le(f, 10 + 12 * c.entries, 4), 0u) << "next directory";
    auto tags = by_tag(entries);
    EXPECT_EQ(tags[278].value, c.rows_per_strip);
    EXPECT_EQ(tags[273].count, c.strips);
    EXPECT_EQ(tags[282].value, c.resolution);
    EXPECT_EQ(tags[283].value, c.resolution + 8);
    EXPECT_EQ(le(f, c.resolution, 4), 150u);
    EXPECT_EQ(le(f, c.resolution + 4, 4), 1u);
    EXPECT_EQ(le(f, c.resolution + 16, 2), 8u);
    EXPECT_EQ(tags[258].count, c.bits == 24 ? 3u : 1u);
    EXPECT_EQ(tags[258].value, c.bits == 24 ? c.resolution + 16 : uint32_t(c.bits));
    EXPECT_EQ(tags[277].value, c.bits == 24 ? 3u : 1u);
    // A 1-bit row is rounded up to whole bytes, 100 pixels to 13. Rows have no further padding, so
    // the file ends exactly with the last one.
    const uint32_t row_bytes = c.bits == 1 ? (c.width + 7) / 8 : c.width * c.bits / 8;
    EXPECT_EQ(f.size(), c.first_strip + row_bytes * c.height);
    if (c.strips == 1) {
      EXPECT_EQ(tags[273].value, c.first_strip);
      EXPECT_EQ(tags.count(279), 0u);
    } else {
      const uint32_t offsets = tags[273].value, counts = tags[279].value;
      EXPECT_EQ(offsets, c.resolution + 22);
      EXPECT_EQ(counts, offsets + 4 * c.strips);
      EXPECT_EQ(le(f, offsets, 4), c.first_strip);
      EXPECT_EQ(le(f, offsets + 4, 4), c.first_strip + c.strip_bytes);
      EXPECT_EQ(le(f, counts, 4), c.strip_bytes);
      // The last strip takes what remains: 10000 - 1 * 8100 = 1900 bytes for the 100 x 100 case.
      const uint32_t last = row_bytes * c.height - (c.strips - 1) * c.strip_bytes;
      EXPECT_EQ(le(f, counts + 4 * (c.strips - 1), 4), last);
      EXPECT_GT(last, 0u);
    }
    if (tags.count(320)) {
      EXPECT_EQ(tags[320].value, 170u);
      EXPECT_EQ(tags[320].count, 768u);
      // The map's values are 16 bits wide with the palette byte in the high half, so 255 becomes
      // FF00h.
      EXPECT_EQ(le(f, 170 + 2, 2), 0xFF00u) << "red of entry 1";
      EXPECT_EQ(tags[262].value, 3u);
    }
    if (c.grey) { EXPECT_EQ(tags[262].value, 1u); }
    bitmap_free(bm_);
  }
}

TEST_F(TiffWriter, TwentyFourBitRowsAreRgbTopLineFirst) {
  struct Case {
    int bpp;
    uint8_t order, origin;
  };
  for (Case c : {Case{24, COLOR_ORDER_RGB, ORIGIN_TOP_LEFT}, Case{24, COLOR_ORDER_BGR, ORIGIN_TOP_LEFT},
                 Case{32, COLOR_ORDER_RGB, ORIGIN_BOTTOM_LEFT}, Case{32, COLOR_ORDER_BGR, ORIGIN_TOP_LEFT}}) {
    SCOPED_TRACE(c.bpp * 10 + c.order);
    make(5, 3, c.bpp);
    bm_.ColorOrder = c.order;
    bm_.Origin = c.origin;
    const Rows rows = read_rows(bm_);
    const Bytes f = save(24);
    // Three 15-byte rows fit in one strip, so the tag's value is the pixel offset itself.
    const uint32_t strip = by_tag(entries_of(f))[273].value;
    const int step = c.bpp / 8;
    for (int y = 0; y < 3; ++y) {
      const auto& stored = rows[c.origin == ORIGIN_TOP_LEFT ? y : 2 - y];
      for (int x = 0; x < 5; ++x) {
        const uint8_t* p = stored.data() + step * x;
        const uint8_t* q = f.data() + strip + 15 * y + 3 * x;
        const bool bgr = c.order == COLOR_ORDER_BGR;
        // BGR records have bytes 0 and 2 swapped on the way out. At 32 bits the step of 4 passes
        // over the fourth byte, which is not stored.
        EXPECT_EQ((Bytes{q[0], q[1], q[2]}), (Bytes{p[bgr ? 2 : 0], p[1], p[bgr ? 0 : 2]}));
      }
    }
    bitmap_free(bm_);
  }
}

TEST_F(TiffWriter, PaletteAndSixteenBitRecordsAtTwentyFourBits) {
  make(4, 1, 8);
  for (int i = 0; i < 256; ++i) {
    bm_.Palette[3 * i] = static_cast<uint8_t>(i);
    bm_.Palette[3 * i + 1] = static_cast<uint8_t>(255 - i);
    bm_.Palette[3 * i + 2] = 9;
  }
  write_rows(bm_, {{0, 1, 200, 255}});
  Bytes f = save(24);
  uint32_t s = by_tag(entries_of(f))[273].value;
  // Indexes are replaced by their palette colours: 200 gives 200, 255 - 200 = 55, 9. Comparing up
  // to the file's end also shows that nothing follows the pixels.
  EXPECT_EQ(Bytes(f.begin() + s, f.end()), (Bytes{0, 255, 9, 1, 254, 9, 200, 55, 9, 255, 0, 9}));
  bitmap_free(bm_);

  make(2, 1, 16);  // 5-5-5, red in bits 0-4
  // The low byte comes first: 001Fh has all five red bits set and 7C00h all five blue bits, and a
  // full 31 must widen to 255.
  write_rows(bm_, {{0x1F, 0x00, 0x00, 0x7C, 0, 0, 0, 0}});
  f = save(24);
  s = by_tag(entries_of(f))[273].value;
  EXPECT_EQ(Bytes(f.begin() + s, f.end()), (Bytes{255, 0, 0, 0, 0, 255}));
}

TEST_F(TiffWriter, BilevelPhotometricFollowsThePalette) {
  make(10, 2, 1);
  // Ten pixels need two bytes; the other two are row padding, which the file must leave out.
  write_rows(bm_, {{0xC0, 0x40, 0, 0}, {0x01, 0x80, 0, 0}});
  bm_.Palette[3] = bm_.Palette[4] = bm_.Palette[5] = 255;  // 0 black, 1 white
  Bytes f = save(1);
  auto tags = by_tag(entries_of(f));
  EXPECT_EQ(tags[262].value, 1u) << "BlackIsZero";
  EXPECT_EQ(Bytes(f.begin() + tags[273].value, f.end()), (Bytes{0xC0, 0x40, 0x01, 0x80}));
  bm_.Palette = {};
  bm_.Palette[0] = bm_.Palette[1] = bm_.Palette[2] = 255;  // 0 white, 1 black
  f = save(1);
  tags = by_tag(entries_of(f));
  EXPECT_EQ(tags[262].value, 0u) << "WhiteIsZero";
  // The stored bits are the same under both palettes; only tag 262 changes to say which value is
  // white.
  EXPECT_EQ(Bytes(f.begin() + tags[273].value, f.end()), (Bytes{0xC0, 0x40, 0x01, 0x80}));
}

TEST_F(TiffWriter, EightToOneBitThresholdsLuminance) {
  make(9, 1, 8);
  const uint8_t colours[][3] = {{0, 0, 0},       {255, 255, 255}, {255, 0, 0},     {0, 255, 0},  {127, 127, 127},
                                {128, 128, 128}, {0, 0, 255},     {200, 200, 200}, {20, 200, 60}};
  for (int i = 0; i < 9; ++i)
    for (int k = 0; k < 3; ++k) bm_.Palette[3 * (i + 20) + k] = colours[i][k];
  write_rows(bm_, {{20, 21, 22, 23, 24, 25, 26, 27, 28, 0, 0, 0}});
  const Bytes f = save(1);
  auto tags = by_tag(entries_of(f));
  EXPECT_EQ(tags[262].value, 1u) << "set bits are the light pixels";
  // light: white, green, 128 grey, 200 grey, (20,200,60)
  EXPECT_EQ(Bytes(f.begin() + tags[273].value, f.end()), (Bytes{0x55, 0x80}));
}

TEST_F(TiffWriter, GreyPaletteThatIsNotTheRampGetsAColourMap) {
  make(4, 1, 8);
  for (int i = 0; i < 256; ++i)
    bm_.Palette[3 * i] = bm_.Palette[3 * i + 1] = bm_.Palette[3 * i + 2] = static_cast<uint8_t>(255 - i);
  const Bytes f = save(8);
  auto tags = by_tag(entries_of(f));
  EXPECT_EQ(tags[262].value, 3u);
  ASSERT_EQ(tags.count(320), 1u);
  EXPECT_EQ(le(f, tags[320].value, 2), 0xFF00u);
  // The map holds all reds, then all greens, then all blues, so green starts 256 * 2 = 512 bytes
  // in.
  EXPECT_EQ(le(f, tags[320].value + 512, 2), 0xFF00u) << "green of entry 0";
}

TEST_F(TiffWriter, DeepRecordIsReducedAndLeftAlone) {
  bitmap_reduce_method = 0;
  make(20, 10, 24);
  const Rows before = read_rows(bm_);
  const Bytes f = save(8);
  auto tags = by_tag(entries_of(f));
  EXPECT_EQ(tags[258].value, 8u);
  // 20 x 10 pixels at one byte each are 200 bytes.
  EXPECT_EQ(f.size(), tags[273].value + 200u);
  // The reduction must work on other storage: the caller's record keeps its depth and its rows.
  EXPECT_EQ(bm_.BitsPerPixel, 24);
  EXPECT_EQ(read_rows(bm_), before);
}

TEST_F(TiffWriter, RefusalsAndFailures) {
  make(8, 8, 8);
  const std::string path = dir_.file("none.tif");
  EXPECT_EQ(tif_save(path.c_str(), bm_, 4), ERR_UNSUPPORTED);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(tif_save(dir_.file("no/such/dir.tif").c_str(), bm_, 8), ERR_CREATE);
  // This Linux device opens normally but fails writes as a full disk does, which separates
  // ERR_WRITE from ERR_CREATE.
  EXPECT_EQ(tif_save("/dev/full", bm_, 8), ERR_WRITE);
  // Refuses the first, second and third allocation in turn, so a save is cut off at three
  // different stages. The reset below is needed before a save can succeed again.
  for (int n = 1; n <= 3; ++n) {
    platform::heap_fail_nth(n);
    EXPECT_EQ(tif_save(path.c_str(), bm_, 8), ERR_NO_MEMORY) << n;
  }
  platform::heap_reset();
  EXPECT_EQ(tif_save(path.c_str(), bm_, 8), ERR_OK);
  EXPECT_EQ(tif_writer_open(path.c_str(), 8, 8, 1, nullptr, 1), ERR_UNSUPPORTED);
}

TEST_F(TiffWriter, DiskStoredRecordStaysIntact) {
  make_image(bm_, 4000, 12, 24, STORE_DISK_ONLY);  // rows wider than a third of the cache window
  write_rows(bm_, pattern_rows(bm_, [](int r, int i) { return static_cast<uint8_t>(r * 5 + i); }));
  const Rows before = read_rows(bm_);
  const Bytes f = save(24);
  EXPECT_EQ(read_rows(bm_), before);
  // A 12000-byte row makes one strip, so tag 273 points to a table whose first entry is the pixel
  // offset. Twelve unpadded rows must follow it and end the file.
  ASSERT_EQ(f.size(), le(f, by_tag(entries_of(f))[273].value, 4) + 12u * 12000);
  const uint32_t s = le(f, by_tag(entries_of(f))[273].value, 4);  // 12 strips: the table's first entry
  for (int r = 0; r < 12; ++r)
    EXPECT_EQ(Bytes(f.begin() + s + 12000 * r, f.begin() + s + 12000 * (r + 1)),
              Bytes(before[r].begin(), before[r].begin() + 12000))
        << r;
}

TEST_F(TiffWriter, RowWriterMatchesTheWholeImageWriter) {
  make(700, 30, 24);  // 2100-byte rows, 3 per strip, 10 strips
  const Bytes whole = save(24);
  const std::string path = dir_.file("rows.tif");
  const int handle = tif_writer_open(path.c_str(), 700, 30, 24, nullptr, -1);
  ASSERT_GT(handle, 0);
  EXPECT_EQ(tif_writer_row_bytes, 2100);
  const Rows rows = read_rows(bm_);
  // Bands of five rows do not line up with strips of three, so the first band ends inside the
  // second strip. The file must not depend on how the rows were grouped.
  for (int y = 0; y < 30; y += 5) {
    Bytes band;
    // Only the 2100 pixel bytes are taken, leaving out whatever padding the record's rows carry.
    for (int k = 0; k < 5; ++k) band.insert(band.end(), rows[y + k].begin(), rows[y + k].begin() + 2100);
    EXPECT_EQ(tif_writer_write_rows(handle, band.data(), 5, 24), ERR_OK);
  }
  EXPECT_TRUE(file_commit(handle));
  tif_writer_close(handle);
  EXPECT_EQ(file_bytes(path), whole);
}

TEST_F(TiffWriter, RewrittenStripTablesFollowTheRealSizes) {
  const std::string path = dir_.file("rw.tif");
  const int handle = tif_writer_open(path.c_str(), 100, 100, 8, nullptr, 1);
  ASSERT_GT(handle, 0);
  // The layout is that of the first 100 x 100 case: offsets at 192, counts at 200, pixels from
  // 208. The second strip must therefore start at 208 + 500 = 708.
  const uint32_t sizes[] = {500, 700};
  EXPECT_TRUE(tif_rewrite_strip_tables(handle, sizes, 2));
  EXPECT_TRUE(file_commit(handle));
  tif_writer_close(handle);
  const Bytes f = file_bytes(path);
  EXPECT_EQ(le(f, 192, 4), 208u);
  EXPECT_EQ(le(f, 196, 4), 708u);
  EXPECT_EQ(le(f, 200, 4), 500u);
  EXPECT_EQ(le(f, 204, 4), 700u);
}

}  // namespace
