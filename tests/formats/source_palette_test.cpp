// Palettes for the compressor: from a deep file, from the source record,
// and the formats refused.
#include "formats/source_palette.h"

#include "formats/file_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "core/color_key.h"
#include "core/errors.h"
#include "core/optimize.h"
#include "core/storage.h"
#include "formats/compress_source.h"
#include "formats/reader_contract.h"
#include "formats/tga/tga.h"
#include "tests/core/machine_fixture.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tga_bytes.h"

namespace {

// optimize_palette_of_source takes no bitmap: it reads the program-wide codec_source_bitmap, which
// a test fills either by opening a file as the compression source or by setting the record's
// fields itself.
class SourcePalette : public MachineTest {
 protected:
  // Runs even when an ASSERT_ has ended the test before its compress_source_close(), so an open
  // source cannot leak into the next test.
  void TearDown() override {
    compress_source_reset();
    MachineTest::TearDown();
  }
  std::string deep_file() {
    // Blue x * 4 and green y * 6 stay below 256 (at most 252 and 234), so each of the 64 * 40 =
    // 2560 pixels has its own colour, and a palette of 256 can only come from a real reduction.
    // Red x * y wraps: 63 * 39 = 2457 is stored as 153.
    TgaSpec s{.type = 2, .width = 64, .height = 40, .depth = 24};
    std::string pixels;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 64; ++x)
        pixels += {static_cast<char>(x * 4), static_cast<char>(y * 6), static_cast<char>(x * y)};
    return dir.write("deep.tga", tga_header(s) + pixels);
  }
  ScratchDir dir;
};

TEST_F(SourcePalette, DeepFileGivesTheReductionsPalette) {
  std::string path = deep_file();
  BitMap bm, reduced;
  ASSERT_EQ(tga_load(path.c_str(), bm, LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_OK);
  ASSERT_EQ(optimize_bitmap(bm, reduced, 0, 256), ERR_OK);
  // Counts the entries that are not black, since | binds tighter than ?:. Without this floor, two
  // nearly empty palettes would compare equal below and prove nothing.
  int count = 0;
  for (int i = 0; i < 256; ++i)
    count += reduced.Palette[3 * i] | reduced.Palette[3 * i + 1] | reduced.Palette[3 * i + 2] ? 1 : 0;
  ASSERT_GT(count, 100);
  std::array<uint8_t, 768> palette;
  palette.fill(0x5A);  // whatever the caller had there does not show through
  ASSERT_EQ(optimize_palette_of_file(path.c_str(), 6, 0, 0, 4, 0, 0, palette.data()), ERR_OK);
  EXPECT_EQ(0, std::memcmp(palette.data(), reduced.Palette.data(), 768));
  // The same from the compression source.
  int w, h;
  uint8_t grey;
  ASSERT_EQ(tga_compress_source_open(path.c_str(), &w, &h, STORE_EXTENDED, 0, &grey), SOURCE_OPENED);
  // Filled again so that the comparison cannot pass on the bytes left by the call on the file.
  palette.fill(0x5A);
  ASSERT_EQ(optimize_palette_of_source(palette.data()), ERR_OK);
  EXPECT_EQ(0, std::memcmp(palette.data(), reduced.Palette.data(), 768));
  compress_source_close();
  bitmap_free(bm);
  bitmap_free(reduced);
}

TEST_F(SourcePalette, SmallSourcePaletteComesBackPermuted) {
  // Only the record and its palette are set up and no pixel storage is allocated, so at 8 bits the
  // answer has to come from the palette alone.
  bitmap_init(codec_source_bitmap, 4, 4, 8);
  std::array<uint8_t, 768> ascending;  // 256 colours with distinct keys
  for (int i = 0; i < 256; ++i) {
    // The index is split into three bits of red, three of green and two of blue: 157 is 10 011 101
    // in binary and gives r = 5 << 5 = 160, g = 3 << 5 = 96, b = 2 << 6 = 128.
    uint8_t r = static_cast<uint8_t>((i & 7) << 5), g = static_cast<uint8_t>(((i >> 3) & 7) << 5),
            b = static_cast<uint8_t>((i >> 6) << 6);
    ascending[3 * i] = r;
    ascending[3 * i + 1] = g;
    ascending[3 * i + 2] = b;
  }
  // Sort the entries by key so that slot k holds entry k.
  std::array<int, 256> order;
  for (int i = 0; i < 256; ++i) order[i] = i;
  // Sorts indices, not colours: afterwards order[k] is the entry whose key ranks k-th. The palette
  // built from it is already in key order, so the call has to return it unchanged.
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    return color_key(ascending[3 * a], ascending[3 * a + 1], ascending[3 * a + 2]) <
           color_key(ascending[3 * b], ascending[3 * b + 1], ascending[3 * b + 2]);
  });
  for (int k = 0; k < 256; ++k) std::memcpy(&codec_source_bitmap.Palette[3 * k], &ascending[3 * order[k]], 3);
  std::array<uint8_t, 768> out{};
  ASSERT_EQ(optimize_palette_of_source(out.data()), ERR_OK);
  EXPECT_EQ(out, codec_source_bitmap.Palette);
  // Any palette: a permutation of its entries.
  for (int i = 0; i < 768; ++i) codec_source_bitmap.Palette[i] = static_cast<uint8_t>(i * 97 >> 2);
  ASSERT_EQ(optimize_palette_of_source(out.data()), ERR_OK);
  // The i * 97 palette is not laid out by key, so its order after the call is not predicted.
  // Sorting both sides as whole r, g, b triples compares them with repeats counted: a lost,
  // doubled or mixed-up entry still fails.
  auto sorted = [](std::array<uint8_t, 768> p) {
    std::vector<std::array<uint8_t, 3>> e(256);
    for (int i = 0; i < 256; ++i) e[i] = {p[3 * i], p[3 * i + 1], p[3 * i + 2]};
    std::sort(e.begin(), e.end());
    return e;
  };
  EXPECT_EQ(sorted(out), sorted(codec_source_bitmap.Palette));
}

// The other readers' deep files give the same palette as the TGA they were converted from.
TEST_F(SourcePalette, DeepFilesOfEveryReadableFormat) {
  std::string tga = deep_file();
  std::array<uint8_t, 768> expected;
  ASSERT_EQ(optimize_palette_of_file(tga.c_str(), 6, 0, 0, 4, 0, 0, expected.data()), ERR_OK);
  // The first element spells out std::pair because the list's type is deduced from it; the bare
  // braces after it convert to that type.
  for (auto [format, name] :
       {std::pair{int{FMT_TIF}, "deep.tif"}, {int{FMT_BMP}, "deep.bmp"}, {int{FMT_PCX}, "deep.pcx"}}) {
    std::string path = dir.file(name);
    ASSERT_EQ(convert_file(tga.c_str(), FMT_TGA, path.c_str(), format, 0, 0, 24), ERR_OK) << name;
    // Zeroed anew for each format, so a reader that reports ERR_OK without filling the palette
    // fails the comparison.
    std::array<uint8_t, 768> palette{};
    ASSERT_EQ(optimize_palette_of_file(path.c_str(), 6, 0, 0, 4, 0, 0, palette.data()), ERR_OK) << name;
    EXPECT_EQ(palette, expected) << name;
  }
}

TEST_F(SourcePalette, ShallowAndUnknownFormats) {
  TgaSpec s{.type = 3, .width = 4, .height = 2, .depth = 8};
  std::string grey = dir.write("grey.tga", tga_header(s) + std::string(8, 'g'));
  std::array<uint8_t, 768> palette;
  // An 8-bit file needs no reduction: the call succeeds and leaves the caller's bytes alone, as
  // the 0x33 still found at byte 100 shows.
  palette.fill(0x33);
  EXPECT_EQ(optimize_palette_of_file(grey.c_str(), 6, 0, 0, 4, 0, 0, palette.data()), ERR_OK);
  EXPECT_EQ(palette[100], 0x33);
  std::string korv = dir.write("x.kor", std::string("KORV") + std::string(40, '\0'));
  EXPECT_EQ(optimize_palette_of_file(korv.c_str(), 6, 0, 0, 4, 0, 0, palette.data()), ERR_BAD_FORMAT);
  std::string jfif = dir.write("x.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(40, '\0'));
  EXPECT_EQ(optimize_palette_of_file(jfif.c_str(), 6, 0, 0, 4, 0, 0, palette.data()), ERR_BAD_FORMAT);
  // The explicit length 12 is needed because the literal holds zero bytes; without it the string
  // would end after the first four.
  std::string pcx =
      dir.write("x.pcx", std::string("\x0A\x05\x01\x08\0\0\0\0\x03\0\x03\0", 12) + std::string(120, '\0'));
  // The PCX reader refuses a bytes-per-line field of 0; its code comes back unchanged.
  EXPECT_EQ(optimize_palette_of_file(pcx.c_str(), 6, 0, 0, 4, 0, 0, palette.data()), ERR_BAD_FORMAT);
  // A missing file is reported as a bad format here, whereas tga_load returns ERR_OPEN for one.
  EXPECT_EQ(optimize_palette_of_file(dir.file("missing").c_str(), 6, 0, 0, 4, 0, 0, palette.data()), ERR_BAD_FORMAT);
  // A valid header with no pixels after it: the format is recognised, so the reader's own ERR_READ
  // comes through.
  std::string bad = dir.write("bad.tga", tga_header({.type = 2, .width = 4, .height = 2, .depth = 24}));
  EXPECT_EQ(optimize_palette_of_file(bad.c_str(), 6, 0, 0, 4, 0, 0, palette.data()), ERR_READ);
}

// A row that cannot be read ends the count with its code, instead of counting
// the last row read again.
TEST_F(SourcePalette, UnreadableRowIsReported) {
  bitmap_init(codec_source_bitmap, 4, 4, 24);
  // The flags claim disk storage that was never allocated. At 24 bits the colours must be counted
  // from the rows, so the first row fetch goes to the bad handle.
  codec_source_bitmap.Flags |= BMF_DISK | BMF_ALLOCATED;
  codec_source_bitmap.Handle = 9999;  // no such file: the row seek fails
  std::array<uint8_t, 768> palette{};
  EXPECT_EQ(optimize_palette_of_source(palette.data()), ERR_SEEK);
}

TEST_F(SourcePalette, NoMemoryReleasesEverything) {
  std::string path = deep_file();
  std::array<uint8_t, 768> palette;
  bool refused = false;
  // Fails a later allocation on each turn. ERR_OK is accepted because a high n may lie beyond the
  // last allocation; refused then proves that at least one failure was reached.
  for (int n = 1; n < 10; ++n) {
    platform::heap_fail_nth(n);
    const ErrorCode result = optimize_palette_of_file(path.c_str(), 6, 0, 0, 4, 0, 0, palette.data());
    platform::heap_fail_nth(0);
    EXPECT_TRUE(result == ERR_OK || result == ERR_NO_MEMORY) << n << ": " << result;
    refused |= result == ERR_NO_MEMORY;
  }
  EXPECT_TRUE(refused);
}

}  // namespace
