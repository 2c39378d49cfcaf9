// The TGA readers and writer on hand-made files, over every storage kind.
#include "formats/tga/tga.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "core/color_key.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/optimize.h"
#include "core/storage.h"
#include "formats/compress_source.h"
#include "formats/reader_contract.h"
#include "formats/tga/tga_writer.h"
#include "tests/core/machine_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tga_bytes.h"

namespace {

// Small enough to check by hand, and odd in both directions, so that swapping width with height or
// miscounting a row shifts the bytes.
constexpr int kW = 5, kH = 3;

// File pixels of bpp bytes, file row j first; runs of equal pixels so that
// packets of both kinds cross row ends.
std::vector<uint8_t> file_pixels(int bpp) {
  std::vector<uint8_t> v;
  // Pixels 3 to 6 are equal, which covers the last two of row 0 and the first two of row 1. The
  // others differ from their neighbours: pixel 2 at three bytes is 33, 36, 39.
  for (int i = 0; i < kW * kH; ++i)
    for (int k = 0; k < bpp; ++k) v.push_back(static_cast<uint8_t>(i < 7 && i > 2 ? 200 + k : i * 16 + k * 3 + 1));
  return v;
}

// Fetches a whole row by its stored number, with no regard to the record's origin. EXPECT_ is used
// because ASSERT_ cannot return from a function that yields a value; a failed read is reported and
// the test goes on with the buffer as it stands.
std::vector<uint8_t> stored_row(BitMap& bm, int row) {
  std::vector<uint8_t> v(bm.BytesPerLine);
  EXPECT_EQ(bitmap_get_row(bm, v.data(), row, bm.BytesPerLine), bm.BytesPerLine);
  return v;
}

class Tga : public MachineTest {
 protected:
  // Both resets run after a failed ASSERT_ as well, so a test that stops halfway leaves neither
  // reader display state nor an open compression source to the next one.
  void TearDown() override {
    reader_display_reset();
    compress_source_reset();
    MachineTest::TearDown();
  }
  ScratchDir dir;
};

// One kind of file and the record that loading it must give: spec, map and rle shape the file,
// file_bytes does so too, and the rest are the values expected in the BitMap.
struct KindCase {
  const char* name;
  TgaSpec spec;
  std::string map;  // colour map bytes
  bool rle;
  // bpp is in bits, as the loaded record reports it, while file_bytes is the size in bytes of one
  // pixel in the file. A 15-bit file has bpp 16 and file_bytes 2.
  int bpp, file_bytes;
  // The origin is bits 4 and 5 of the descriptor moved down: 0x20 gives 2, 0x30 gives 3, and 0x08,
  // which sets neither bit, gives 0.
  uint8_t origin, color_order;
  bool grey;
  int colors;
};

TEST_F(Tga, EveryDecodableKindLoadsItsPixelsOverEveryStorageKind) {
  std::string map24, map16;
  for (int i = 0; i < 256; ++i) {
    map24 += {static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>(i / 2)};  // B, G, R
    // Red is i & 31, blue its complement, green 0, and the set top bit must not affect the colour.
    // Entry 5 is 0x941A, with red 5 and blue 26; scaled by 255 / 31 and truncated these become 41
    // and 213, the values expected below. Repeating the high bits instead would give 214 for blue.
    uint16_t w = static_cast<uint16_t>((i & 31) << 10 | (31 - (i & 31)) | 0x8000);
    map16 += {static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)};
  }
  // Some rows look odd but are intended: 15-bit pixels load as 16 bits, 8-bit true colour is
  // treated as grey with 256 colours, and a true-colour file may carry a map it does not use. In
  // that last case Colors still reports the three entries, and their nine bytes must be passed
  // over to reach the pixels.
  const KindCase cases[] = {
      {"24 raw bottom", {.type = 2, .depth = 24}, "", false, 24, 3, 0, 1, false, 0},
      {"24 raw top right", {.type = 2, .depth = 24, .descriptor = 0x30}, "", false, 24, 3, 3, 1, false, 0},
      {"24 rle", {.type = 10, .depth = 24, .descriptor = 0x20}, "", true, 24, 3, 2, 1, false, 0},
      {"32 raw", {.type = 2, .depth = 32, .descriptor = 0x08}, "", false, 32, 4, 0, 1, false, 0},
      {"32 rle", {.type = 10, .depth = 32}, "", true, 32, 4, 0, 1, false, 0},
      {"16 raw", {.type = 2, .depth = 16}, "", false, 16, 2, 0, 1, false, 0},
      {"15 rle", {.type = 10, .depth = 15}, "", true, 16, 2, 0, 1, false, 0},
      {"8 true colour", {.type = 2, .depth = 8}, "", false, 8, 1, 0, 1, true, 256},
      {"8 grey rle", {.type = 11, .depth = 8}, "", true, 8, 1, 0, 1, true, 256},
      {"mapped 24-bit entries",
       {.map_type = 1, .type = 1, .map_length = 256, .map_entry_bits = 24, .depth = 8},
       map24,
       false,
       8,
       1,
       0,
       0,
       false,
       256},
      {"mapped rle 16-bit entries",
       {.map_type = 1, .type = 9, .map_length = 256, .map_entry_bits = 16, .depth = 8},
       map16,
       true,
       8,
       1,
       0,
       0,
       false,
       256},
      {"true colour with unused map",
       {.map_type = 1, .type = 2, .map_length = 3, .map_entry_bits = 24, .depth = 24},
       std::string(9, 'm'),
       false,
       24,
       3,
       0,
       1,
       false,
       3},
  };
  for (const KindCase& c : cases) {
    TgaSpec spec = c.spec;
    spec.width = kW;
    spec.height = kH;
    // Puts seven identification bytes between the header and the map or pixels. A loader that did
    // not skip them would read everything after them shifted.
    spec.id_length = 7;
    auto pixels = file_pixels(c.file_bytes);
    std::string body = c.rle ? tga_rle_encode(pixels, c.file_bytes) : tga_bytes(pixels);
    std::string path = dir.write("k.tga", tga_header(spec) + c.map + body);
    // Where the pixels are kept must not change the result, so the same file is loaded once per
    // preference and checked against the same values.
    for (StorePrefs prefs : {STORE_ANY, STORE_EXTENDED, STORE_DISK_ONLY}) {
      SCOPED_TRACE(std::string(c.name) + " prefs " + std::to_string(prefs));
      BitMap bm;
      ASSERT_EQ(tga_load(path.c_str(), bm, LOAD_TO_BITMAP, prefs, 0, 0), ERR_OK);
      EXPECT_EQ(bm.Width, kW);
      EXPECT_EQ(bm.Height, kH);
      EXPECT_EQ(bm.BitsPerPixel, c.bpp);
      EXPECT_EQ(bm.Origin, c.origin);
      EXPECT_EQ(bm.ColorOrder, c.color_order);
      EXPECT_EQ(bool(bm.Flags & BMF_GREY), c.grey);
      EXPECT_EQ(bm.Colors, c.colors);
      EXPECT_EQ(bm.Format, FMT_TGA);
      // The record keeps the bare name, although the path passed in includes the scratch
      // directory.
      EXPECT_EQ(bm.FileName, "k.tga");
      EXPECT_EQ(bm.FileSize, file_bytes<std::string>(path).size());
      for (int j = 0; j < kH; ++j) {
        // Stored row j is file row j for every origin; only the Origin field tells which way up
        // the picture is. A loader that flipped the rows itself would fail here for the
        // bottom-first files.
        auto row = stored_row(bm, j);
        EXPECT_EQ(0, std::memcmp(row.data(), &pixels[j * kW * c.file_bytes], kW * c.file_bytes)) << "row " << j;
      }
      if (c.spec.type == 1 || c.spec.type == 9) {
        // Entry 5 of the map: 24-bit B, G, R = 5, 250, 2; 16-bit fields scaled to 8 bits.
        const uint8_t* e = &bm.Palette[15];
        if (c.spec.map_entry_bits == 24)
          EXPECT_EQ((std::array<int, 3>{e[0], e[1], e[2]}), (std::array<int, 3>{2, 250, 5}));
        else EXPECT_EQ((std::array<int, 3>{e[0], e[1], e[2]}), (std::array<int, 3>{41, 0, 213}));
      }
      // A grey file brings no map, so the loader supplies a ramp in which entry i has the value i;
      // the green of entry 77 stands for it.
      if (c.grey) { EXPECT_EQ(bm.Palette[3 * 77 + 1], 77); }
      bitmap_free(bm);
    }
  }
}

// Grey files of 16 bits a pixel hold grey and alpha: they load as 8-bit
// grey, the alpha dropped, raw and run-length, stored or left in the file.
TEST_F(Tga, GreyAndAlphaLoadAsEightBitGrey) {
  const std::vector<uint8_t> pairs = file_pixels(2);
  std::vector<uint8_t> grey;
  // Each pair is grey first, then alpha, so the bytes at even positions are the expected picture:
  // pixel 2 is 33, 36 in the file and 33 once loaded.
  for (size_t i = 0; i < pairs.size(); i += 2) grey.push_back(pairs[i]);
  for (const bool rle : {false, true}) {
    TgaSpec spec{.type = static_cast<uint8_t>(rle ? 11 : 3), .width = kW, .height = kH, .depth = 16};
    const std::string path =
        dir.write("la.tga", tga_header(spec) + (rle ? tga_rle_encode(pairs, 2) : tga_bytes(pairs)));
    // With STORE_FILE_BACKED the pixels stay in the file at two bytes each, so the alpha has to be
    // dropped whenever a row is fetched rather than once during the load.
    for (StorePrefs prefs : {STORE_ANY, STORE_EXTENDED, STORE_DISK_ONLY, STORE_FILE_BACKED}) {
      SCOPED_TRACE(std::string(rle ? "rle" : "raw") + " prefs " + std::to_string(prefs));
      BitMap bm;
      ASSERT_EQ(tga_load(path.c_str(), bm, LOAD_TO_BITMAP, prefs, 0, 0), ERR_OK);
      EXPECT_EQ(bm.BitsPerPixel, 8);
      EXPECT_TRUE(bm.Flags & BMF_GREY);
      if (rle && prefs == STORE_FILE_BACKED) {  // packets cannot be read in place
        bitmap_free(bm);
        continue;
      }
      for (int j = 0; j < kH; ++j) {
        auto row = stored_row(bm, j);
        EXPECT_EQ(0, std::memcmp(row.data(), &grey[j * kW], kW)) << "row " << j;
      }
      bitmap_free(bm);
    }
  }
}

TEST_F(Tga, BadAndShortFilesGiveCleanCodesAndLeaveNoStorage) {
  TgaSpec ok{.type = 2, .width = kW, .height = kH, .depth = 24};
  std::string pixels = tga_bytes(file_pixels(3));
  // Works on a copy of the valid spec, so each case differs from a loadable file only in the
  // fields it changes, and no change carries over to the next case.
  auto with = [&](auto change) {
    TgaSpec s = ok;
    change(s);
    return tga_header(s);
  };
  // The expected code tells which check stopped the load: ERR_READ for a file that ends too soon,
  // ERR_BAD_FORMAT for header values that are refused outright, ERR_TGA_TYPE for a grey image at a
  // depth it cannot have. In the last case 0x80 opens a run of one pixel, whose value needs three
  // bytes where only one follows.
  struct Case {
    const char* name;
    std::string bytes;
    int result;
  } cases[] = {
      {"empty", "", ERR_READ},
      {"short header", tga_header(ok).substr(0, 17), ERR_READ},
      {"colour-map type 2", with([](TgaSpec& s) { s.map_type = 2; }) + pixels, ERR_BAD_FORMAT},
      {"type 4", with([](TgaSpec& s) { s.type = 4; }) + pixels, ERR_BAD_FORMAT},
      {"grey 24 bits", with([](TgaSpec& s) { s.type = 3; }) + pixels, ERR_TGA_TYPE},
      {"grey rle 15 bits", with([](TgaSpec& s) {
                             s.type = 11;
                             s.depth = 15;
                           }) + pixels,
       ERR_TGA_TYPE},
      {"true colour 12 bits", with([](TgaSpec& s) { s.depth = 12; }) + pixels, ERR_BAD_FORMAT},
      {"width 0", with([](TgaSpec& s) { s.width = 0; }) + pixels, ERR_BAD_FORMAT},
      {"height 32768", with([](TgaSpec& s) { s.height = 32768; }) + pixels, ERR_BAD_FORMAT},
      {"map of 8-bit entries",
       with([](TgaSpec& s) {
         s.map_type = 1;
         s.type = 1;
         s.depth = 8;
         s.map_length = 2;
         // The two bytes "ab" are exactly two 8-bit entries, so the file is long enough and only
         // the entry size can be the reason for the refusal.
         s.map_entry_bits = 8;
       }) + "ab" +
           pixels,
       ERR_BAD_FORMAT},
      {"identification short", with([](TgaSpec& s) { s.id_length = 40; }).substr(0, 30), ERR_READ},
      {"colour map short", with([](TgaSpec& s) {
                             s.map_type = 1;
                             s.type = 1;
                             s.depth = 8;
                             // 256 entries of three bytes need 768 bytes and the file has 700, so
                             // reading ends inside the map, before any pixel.
                             s.map_length = 256;
                             s.map_entry_bits = 24;
                           }) + std::string(700, 'm'),
       ERR_READ},
      {"raw pixels short", tga_header(ok) + pixels.substr(0, pixels.size() - 1), ERR_READ},
      {"rle pixels short", with([](TgaSpec& s) { s.type = 10; }) + tga_rle_encode(file_pixels(3), 3).substr(0, 20),
       ERR_READ},
      {"rle run value cut", with([](TgaSpec& s) { s.type = 10; }) + std::string("\x80\x01", 2), ERR_READ},
  };
  for (const Case& c : cases) {
    std::string path = dir.write("bad.tga", c.bytes);
    for (StorePrefs prefs : {STORE_ANY, STORE_EXTENDED, STORE_DISK_ONLY}) {
      SCOPED_TRACE(std::string(c.name) + " prefs " + std::to_string(prefs));
      // A new record for each load, and never freed here: the flag check below requires that a
      // failed load leaves no storage of any kind attached to it.
      BitMap bm;
      EXPECT_EQ(tga_load(path.c_str(), bm, LOAD_TO_BITMAP, prefs, 0, 0), c.result);
      EXPECT_EQ(bm.Flags & (BMF_ALLOCATED | BMF_CONVENTIONAL | BMF_EMS | BMF_XMS | BMF_DISK | BMF_FILE_BACKED), 0);
    }
  }
  BitMap bm;
  // No name at all and a name that cannot be opened are told apart by their codes.
  EXPECT_EQ(tga_load(nullptr, bm, LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_NO_NAME);
  EXPECT_EQ(tga_load(dir.file("missing.tga").c_str(), bm, LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_OPEN);
}

TEST_F(Tga, LongColourMapFillsThePaletteAndIsSkipped) {
  // The map claims entries 250 to 549, of which only the first six fit a palette of 256. Map entry
  // k goes to palette entry 250 + k, so k = 5 fills the last one, 255.
  TgaSpec s{.map_type = 1,
            .type = 1,
            .map_first = 250,
            .map_length = 300,
            .map_entry_bits = 32,
            .width = kW,
            .height = kH,
            .depth = 8};
  std::string map;
  for (int k = 0; k < 300; ++k) map += {static_cast<char>(k), 1, 2, 3};
  auto pixels = file_pixels(1);
  std::string path = dir.write("long.tga", tga_header(s) + map + tga_bytes(pixels));
  BitMap bm;
  bm.Palette.fill(0xEE);  // a previous image's palette does not show through
  ASSERT_EQ(tga_load(path.c_str(), bm, LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_OK);
  EXPECT_EQ(bm.Colors, 256);
  EXPECT_EQ(bm.Palette[3 * 255], 2);  // entry 5: B, G, R = 5, 1, 2
  EXPECT_EQ(bm.Palette[3 * 255 + 2], 5);
  // Entries below map_first are cleared, not left at 0xEE.
  EXPECT_EQ(bm.Palette[0], 0);
  // The pixels match only if all 300 * 4 = 1200 map bytes were passed over, including those of the
  // 294 entries that were not kept.
  EXPECT_EQ(0, std::memcmp(stored_row(bm, 2).data(), &pixels[2 * kW], kW));
  bitmap_free(bm);
}

TEST_F(Tga, RecordPreparationReusesOnlyMatchingStorage) {
  TgaSpec s{.type = 2, .width = kW, .height = kH, .depth = 24};
  std::string a = dir.write("a.tga", tga_header(s) + tga_bytes(file_pixels(3)));
  // The same width and height with four bytes a pixel instead of three: reuse decided on the
  // dimensions alone would write 20-byte rows into storage made for 15.
  s.depth = 32;
  std::string b = dir.write("b.tga", tga_header(s) + tga_bytes(file_pixels(4)));
  BitMap bm;
  ASSERT_EQ(tga_load(a.c_str(), bm, LOAD_TO_BITMAP, STORE_EXTENDED, 0, 0), ERR_OK);
  int handle = bm.Handle;
  // Compared after the second load of the same file: an equal count shows that the reload left no
  // extra heap block behind.
  size_t live = platform::heap_live_count();
  // Preferences that exclude EMS: the attached EMS storage is kept all the same.
  ASSERT_EQ(tga_load(a.c_str(), bm, LOAD_TO_BITMAP, STORE_DISK_ONLY, 0, 0), ERR_OK);
  EXPECT_TRUE(bm.Flags & BMF_EMS);
  EXPECT_EQ(bm.Handle, handle);
  EXPECT_EQ(platform::heap_live_count(), live);
  // Same width and height but another depth: new storage of the right size.
  ASSERT_EQ(tga_load(b.c_str(), bm, LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_OK);
  EXPECT_EQ(bm.BitsPerPixel, 32);
  EXPECT_TRUE(bm.Flags & BMF_CONVENTIONAL);
  EXPECT_EQ(0, std::memcmp(stored_row(bm, 1).data(), &file_pixels(4)[kW * 4], kW * 4));
  // A file-backed record is released before the next load.
  bitmap_free(bm);
  ASSERT_EQ(tga_load(a.c_str(), bm, LOAD_TO_BITMAP, STORE_FILE_BACKED, 0, 0), ERR_OK);
  ASSERT_EQ(tga_load(b.c_str(), bm, LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_OK);
  EXPECT_FALSE(bm.Flags & BMF_FILE_BACKED);
  bitmap_free(bm);
}

TEST_F(Tga, FileBackedRawRowsComeFromTheFileAndRunLengthRowsAreEmpty) {
  // The identification bytes move the first pixel to offset 18 + 3 = 21, which the row reads must
  // allow for.
  TgaSpec s{.id_length = 3, .type = 2, .width = kW, .height = kH, .depth = 24};
  auto pixels = file_pixels(3);
  std::string raw = dir.write("raw.tga", tga_header(s) + tga_bytes(pixels));
  s.type = 10;
  std::string rle = dir.write("rle.tga", tga_header(s) + tga_rle_encode(pixels, 3));
  BitMap bm;
  ASSERT_EQ(tga_load(raw.c_str(), bm, LOAD_TO_BITMAP, STORE_FILE_BACKED, 0, 0), ERR_OK);
  EXPECT_TRUE(bm.Flags & BMF_FILE_BACKED);
  EXPECT_EQ(bm.FileBytesPerLine, kW * 3);
  // Last row first, so that each fetch must seek to its own place; a reader that merely continued
  // from the previous position would fail.
  for (int j = kH - 1; j >= 0; --j) EXPECT_EQ(0, std::memcmp(stored_row(bm, j).data(), &pixels[j * kW * 3], kW * 3));
  bitmap_free(bm);
  bitmap_init(bm, 0, 0, 24);
  ASSERT_EQ(tga_load(rle.c_str(), bm, LOAD_TO_BITMAP, STORE_FILE_BACKED, 0, 0), ERR_OK);
  // stored_row cannot be used here because it expects a full row, while a run-length row left in
  // the file gives a count of 0.
  std::vector<uint8_t> row(bm.BytesPerLine);
  EXPECT_EQ(bitmap_get_row(bm, row.data(), 0, bm.BytesPerLine), 0);
  bitmap_free(bm);
  // No state block: the cache goes too.
  bitmap_init(bm, 0, 0, 24);
  // The first allocation succeeds and the second fails, so the load already holds something that
  // it must give back. The cleared flags below show that the record does not claim it either.
  platform::heap_fail_nth(2);
  EXPECT_EQ(tga_load(raw.c_str(), bm, LOAD_TO_BITMAP, STORE_FILE_BACKED, 0, 0), ERR_NO_MEMORY);
  platform::heap_fail_nth(0);
  EXPECT_FALSE(bm.Flags & (BMF_FILE_BACKED | BMF_DISK));
}

TEST_F(Tga, PositionAndDescriptionWithoutStorage) {
  TgaSpec s{.type = 2, .x = 12, .y = 34, .width = kW, .height = kH, .depth = 24};
  std::string path = dir.write("p.tga", tga_header(s) + tga_bytes(file_pixels(3)));
  BitMap bm;
  // Without LOAD_TO_BITMAP the call only fills in the description: size and position are set but
  // nothing is allocated, so there is nothing to free before the next load.
  ASSERT_EQ(tga_load(path.c_str(), bm, 0, STORE_ANY, 0, 0), ERR_OK);
  EXPECT_EQ(bm.XPosition, 12);
  EXPECT_EQ(bm.YPosition, 34);
  EXPECT_EQ(bm.Width, kW);
  EXPECT_FALSE(bm.Flags & BMF_ALLOCATED);
  // A position given in the call replaces the one in the header, 12 and 34, which the zeros of the
  // first call left in force.
  ASSERT_EQ(tga_load(path.c_str(), bm, LOAD_TO_BITMAP, STORE_ANY, 7, 8), ERR_OK);
  EXPECT_EQ(bm.XPosition, 7);
  EXPECT_EQ(bm.YPosition, 8);
  bitmap_free(bm);
}

TEST_F(Tga, EveryAllocationFailureIsACleanError) {
  // 300 * 90 pixels of three bytes make 81000 bytes, more than 64 KB, in rows of 900.
  TgaSpec s{.type = 10, .width = 300, .height = 90, .depth = 24};
  std::vector<uint8_t> pixels(300 * 90 * 3);
  // Dividing by 7 gives stretches of equal bytes that do not line up with the pixels: pixels 0 and
  // 1 are equal and pixel 2 differs, so the encoder meets both repeats and changes.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i / 7);
  std::string path = dir.write("big.tga", tga_header(s) + tga_rle_encode(pixels, 3));
  for (StorePrefs prefs : {STORE_ANY, STORE_EXTENDED, STORE_DISK_ONLY}) {
    // One allocation fails per turn. ERR_OK is a valid outcome, since the load may make fewer than
    // n allocations or manage without the one refused; it then has to deliver correct pixels.
    for (int n = 1; n < 12; ++n) {
      BitMap bm;
      platform::heap_fail_nth(n);
      int result = tga_load(path.c_str(), bm, LOAD_TO_BITMAP, prefs, 0, 0);
      platform::heap_fail_nth(0);
      EXPECT_TRUE(result == ERR_OK || result == ERR_NO_MEMORY) << result;
      // The last row is the one checked because decoding reaches it only after all the packets
      // before it: 89 * 900 = 80100 is its offset.
      if (result == ERR_OK) { EXPECT_EQ(0, std::memcmp(stored_row(bm, 89).data(), &pixels[89 * 900], 900)); }
      bitmap_free(bm);
    }
  }
}

// A 24-bit B, G, R record of the given origin with a distinct colour per pixel.
void fill_picture(BitMap& bm, int w, int h, int bpp, uint8_t origin, uint8_t order, StorePrefs prefs) {
  bitmap_init(bm, w, h, bpp);
  bm.Format = FMT_TGA;
  bm.Origin = origin;
  bm.ColorOrder = order;
  // A grey ramp makes an index its own colour, so 4-bit and 8-bit pictures can be compared by
  // colour with a deeper file written from them.
  for (int i = 0; i < 256; ++i)
    bm.Palette[3 * i] = bm.Palette[3 * i + 1] = bm.Palette[3 * i + 2] = static_cast<uint8_t>(i);
  // A failed ASSERT_ returns from this helper only; the calling test goes on.
  ASSERT_EQ(bitmap_allocate(bm, prefs), ERR_OK);
  for (int j = 0; j < h; ++j) {
    std::vector<uint8_t> row(bm.BytesPerLine);
    // The byte depends on both row and column, so a swapped row or a shifted column shows. Byte 5
    // of row 2 is 80 + 45 = 125; larger sums wrap at 256.
    for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(j * 40 + i * 9);
    EXPECT_GE(bitmap_put_row(bm, row.data(), j, bm.BytesPerLine), 0);
  }
}

TEST_F(Tga, WriterRoundTripsEveryDepthBottomLineFirst) {
  // Source depth, depth of the written file and the source's colour order. No case takes a deep
  // picture down to 8 bits, because the reduction changes colours; WriterSizesReductionAndRefusals
  // covers that.
  struct Case {
    int bpp, bits;
    uint8_t order;
  } cases[] = {{8, 8, 1},   {8, 24, 1},  {16, 16, 1}, {16, 16, 0}, {16, 24, 0}, {24, 24, 1},
               {24, 32, 0}, {32, 16, 1}, {24, 24, 0}, {32, 32, 1}, {4, 8, 1}};
  for (const Case& c : cases) {
    for (uint8_t origin : {ORIGIN_BOTTOM_LEFT, ORIGIN_TOP_LEFT}) {
      SCOPED_TRACE(std::to_string(c.bpp) + " to " + std::to_string(c.bits) + " order " + std::to_string(c.order) +
                   " origin " + std::to_string(origin));
      BitMap bm, back;
      fill_picture(bm, 7, 4, c.bpp, origin, c.order, STORE_DISK_ONLY);
      std::string path = dir.file("w.tga");
      ASSERT_EQ(tga_save(path.c_str(), bm, c.bits), ERR_OK);
      EXPECT_EQ(file_bytes<std::string>(path)[17], 0);  // descriptor: bottom line first
      ASSERT_EQ(tga_load(path.c_str(), back, LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_OK);
      EXPECT_EQ(back.BitsPerPixel, c.bits);
      for (int j = 0; j < 4; ++j) {
        // The file always starts with the bottom line. A bottom-left source therefore matches row
        // for row, while a top-left one is read backwards: file row 0 is source row 3.
        int src_row = origin == ORIGIN_TOP_LEFT ? 3 - j : j;
        auto in = stored_row(bm, src_row);
        auto out = stored_row(back, j);
        for (int x = 0; x < 7; ++x) {
          // Brings a pixel of any depth to r, g, b, so that source and result can be compared
          // although their depths and colour orders differ.
          auto colour = [](const BitMap& r, const std::vector<uint8_t>& row, int column) {
            if (r.BitsPerPixel <= 8) {
              // Two 4-bit pixels share a byte, the left one in the high half: column 3 is the low
              // half of byte 1.
              int index = r.BitsPerPixel == 4 ? (row[column / 2] >> (column % 2 ? 0 : 4)) & 15 : row[column];
              return PixelRgb{r.Palette[3 * index], r.Palette[3 * index + 1], r.Palette[3 * index + 2]};
            }
            return pixel_color(&row[column * (r.BitsPerPixel / 8)], r.BitsPerPixel, r.ColorOrder);
          };
          PixelRgb a = colour(bm, in, x), b = colour(back, out, x);
          // A 16-bit pixel keeps five bits per channel, so when either side has 16 bits only the
          // top five are compared: 183 and 176 both count as 176.
          int mask = (c.bits == 16 || c.bpp == 16) ? 0xF8 : 0xFF;
          EXPECT_EQ(a.r & mask, b.r & mask) << x << "," << j;
          EXPECT_EQ(a.g & mask, b.g & mask) << x << "," << j;
          EXPECT_EQ(a.b & mask, b.b & mask) << x << "," << j;
        }
      }
      // The caller's disk-stored record still reads its own rows.
      EXPECT_EQ(stored_row(bm, 2), [&] {
        std::vector<uint8_t> row(bm.BytesPerLine);
        // Repeats the formula of fill_picture for row 2, so the expected bytes do not depend on
        // anything read back from the record.
        for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(2 * 40 + i * 9);
        return row;
      }());
      bitmap_free(bm);
      bitmap_free(back);
    }
  }
}

TEST_F(Tga, WriterLeavesADiskStoredImageReadable) {
  // Wider than the row cache, so that writing moves the shared window.
  BitMap bm;
  // Rows of 1200 bytes, 120000 in all, and everything on disk.
  fill_picture(bm, 400, 100, 24, ORIGIN_BOTTOM_LEFT, 1, STORE_DISK_ONLY);
  // The last row is read before the first, which leaves the window at the start of the image when
  // the save begins.
  auto last = stored_row(bm, 99);
  auto first = stored_row(bm, 0);
  ASSERT_EQ(tga_save(dir.file("disk.tga").c_str(), bm, 24), ERR_OK);
  EXPECT_EQ(stored_row(bm, 0), first);
  ASSERT_EQ(tga_save(dir.file("disk.tga").c_str(), bm, 8), ERR_OK);
  // After the second save the two ends are read in turn, so a window left in the wrong place or
  // marked with the wrong rows returns bytes that differ. Saving at 8 bits also runs the reduction
  // over the same disk-stored rows.
  EXPECT_EQ(stored_row(bm, 99), last);
  EXPECT_EQ(stored_row(bm, 0), first);
  bitmap_free(bm);
}

TEST_F(Tga, WriterSizesReductionAndRefusals) {
  BitMap bm;
  fill_picture(bm, 9, 5, 8, ORIGIN_BOTTOM_LEFT, 1, STORE_ANY);
  std::string path = dir.file("eight.tga");
  ASSERT_EQ(tga_save(path.c_str(), bm, 8), ERR_OK);
  // Header, 256 map entries of three bytes and the pixels make 18 + 768 + 45 = 831 bytes: the
  // 9-byte rows are not padded and nothing follows them.
  EXPECT_EQ(file_bytes<std::string>(path).size(), 18u + 768 + 9 * 5);
  bitmap_free(bm);

  fill_picture(bm, 9, 5, 24, ORIGIN_TOP_LEFT, 1, STORE_EXTENDED);
  // A copy of the record's fields for comparison. It names the same storage as bm, so only bm is
  // freed.
  BitMap before = bm;
  ASSERT_EQ(tga_save(path.c_str(), bm, 8), ERR_OK);
  EXPECT_EQ(bm.BitsPerPixel, 24);
  EXPECT_EQ(bm.Handle, before.Handle);
  BitMap reduced, back;
  // The same reduction done directly: the saved file must hold exactly this palette and these
  // indices, while bm itself keeps its 24 bits and its handle.
  ASSERT_EQ(optimize_bitmap(bm, reduced, 0, 256), ERR_OK);
  ASSERT_EQ(tga_load(path.c_str(), back, LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_OK);
  EXPECT_EQ(back.BitsPerPixel, 8);
  EXPECT_EQ(0, std::memcmp(back.Palette.data(), reduced.Palette.data(), 768));
  EXPECT_EQ(0, std::memcmp(stored_row(back, 0).data(), stored_row(reduced, 4).data(), 9));  // reduced: top first
  bitmap_free(reduced);
  bitmap_free(back);

  std::string none = dir.file("none.tga");
  // The loader accepts 15-bit files but the writer does not make them. The refusal comes before
  // the file is created, so no empty file is left behind.
  EXPECT_EQ(tga_save(none.c_str(), bm, 15), ERR_UNSUPPORTED);
  EXPECT_FALSE(std::ifstream(none).good());
  EXPECT_EQ(tga_save(dir.file("no/such/dir.tga").c_str(), bm, 24), ERR_CREATE);
  bool refused = false;
  // Saving the 24-bit picture at 8 bits is used because the reduction needs memory of its own.
  // refused makes sure that some n really hit an allocation the save cannot do without.
  for (int n = 1; n < 8; ++n) {
    platform::heap_fail_nth(n);
    int result = tga_save(path.c_str(), bm, 8);
    platform::heap_fail_nth(0);
    EXPECT_TRUE(result == ERR_OK || result == ERR_NO_MEMORY) << result;
    refused |= result == ERR_NO_MEMORY;
  }
  EXPECT_TRUE(refused);
  bitmap_free(bm);
}

TEST_F(Tga, TopFirstFileSavedAgainShowsTheSamePicture) {
  TgaSpec s{.type = 2, .width = kW, .height = kH, .depth = 24, .descriptor = 0x20};
  auto pixels = file_pixels(3);
  std::string top = dir.write("top.tga", tga_header(s) + tga_bytes(pixels));
  BitMap bm;
  ASSERT_EQ(tga_load(top.c_str(), bm, LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_OK);
  EXPECT_EQ(bm.Origin, ORIGIN_TOP_LEFT);
  EXPECT_EQ(bm.ColorOrder, COLOR_ORDER_BGR);
  std::string again = dir.file("again.tga");
  ASSERT_EQ(tga_save(again.c_str(), bm, 24), ERR_OK);
  std::string bytes = file_bytes<std::string>(again);
  EXPECT_EQ(bytes[17], 0);
  // Without identification or map the pixels start at byte 18. The source had its top line first
  // and the new file starts at the bottom, so file row 0 must equal original row 2, and row 2
  // original row 0.
  for (int j = 0; j < kH; ++j)
    EXPECT_EQ(0, std::memcmp(bytes.data() + 18 + j * kW * 3, &pixels[(kH - 1 - j) * kW * 3], kW * 3));
  bitmap_free(bm);
}

TEST_F(Tga, CompressionSourceOpenerSetsTheReadingOrder) {
  // Orientation 0 delivers the top line first and 2 the bottom line first, whatever the order in
  // the file. Descriptor 0x20 with orientation 2 therefore starts at file row 2. Bit 4, set in
  // 0x10 and 0x30, changes neither the row order nor the pixels within a row.
  struct Case {
    uint8_t descriptor;
    int orientation;
    int first_file_row;  // the file row delivered first
  } cases[] = {{0x00, 2, 0}, {0x00, 0, kH - 1}, {0x20, 2, kH - 1}, {0x20, 0, 0}, {0x30, 0, 0}, {0x10, 0, kH - 1}};
  auto pixels = file_pixels(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.descriptor) + " orientation " + std::to_string(c.orientation));
    TgaSpec s{.type = 2, .width = kW, .height = kH, .depth = 24, .descriptor = c.descriptor};
    std::string path = dir.write("src.tga", tga_header(s) + tga_bytes(pixels));
    int w = 0, h = 0;
    // Starts at a value the opener would not give, so the 0 checked below must have been written
    // by the call.
    uint8_t grey = 9;
    ASSERT_EQ(tga_compress_source_open(path.c_str(), &w, &h, STORE_EXTENDED, c.orientation, &grey), SOURCE_OPENED);
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    EXPECT_EQ(grey, 0);
    std::vector<uint8_t> out(kW * 3 * kH);
    EXPECT_EQ(compress_source_read_rows(out.data(), kH), kH);
    // The direction follows from the first row: starting at file row 2, step is -1 and the output
    // holds rows 2, 1, 0.
    int step = c.first_file_row == 0 ? 1 : -1;
    for (int i = 0; i < kH; ++i)
      EXPECT_EQ(0, std::memcmp(&out[i * kW * 3], &pixels[(c.first_file_row + step * i) * kW * 3], kW * 3)) << i;
    compress_source_close();
  }
  int w, h;
  uint8_t grey;
  // The opener answers with its own result codes, so a file that cannot be opened is
  // SOURCE_NOT_LOADED rather than ERR_OPEN.
  EXPECT_EQ(tga_compress_source_open(dir.file("missing.tga").c_str(), &w, &h, STORE_EXTENDED, 0, &grey),
            SOURCE_NOT_LOADED);
}

}  // namespace
