// The shared reader steps seen through the TGA reader: display targets
// through a recording fake, the variants, and which rows go where.
#include "formats/reader_contract.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/storage.h"
#include "formats/tga/tga.h"
#include "tests/core/machine_fixture.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tga_bytes.h"

namespace {

struct Recording {
  bool hicolor = false;
  bool screen = true;         // the 8-bit mode shows rows
  bool rows_refused = false;  // the screen takes no rows (no bank routine)
  std::vector<std::string> calls;
  std::vector<int> vga_lines, targa_lines;
  std::vector<uint8_t> first_bytes;  // first byte of each row shown
};
// The display callbacks capture nothing, so they take their settings from this global and log into
// it. A test sets the flags before a load and reads the lists after it.
Recording rec;

ReaderDisplay recording_display() {
  ReaderDisplay d{};
  // Sets a depth of 16 even when it refuses the mode; the row callback still expects 8, because
  // the pick callback runs later and overwrites it.
  d.vga_try_hicolor_mode = [](int* type, int*, int*) {
    rec.calls.push_back("hicolor");
    *type = 16;
    return rec.hicolor;
  };
  d.vga_set_resolution = [] {
    rec.calls.push_back("resolution");
    return rec.screen;
  };
  d.vga_load_palette = [](const uint8_t*) { rec.calls.push_back("palette"); };
  d.svga_pick_mode = [](int* type, int* width, int* height) {
    rec.calls.push_back("pick");
    *type = 8;
    *width = 640;
    *height = 480;
  };
  // The size and depth checked here are the ones the pick callback stored, which proves that the
  // reader passes its choice on to each row. The line is logged before the result is chosen, so a
  // refused row still shows up in vga_lines.
  d.vga_put_bitmap_row = [](BitMap&, const uint8_t* row, int width, int height, int line, int type, int sw, int sh) {
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(type, 8);
    EXPECT_EQ(sw, 640);
    EXPECT_EQ(sh, 480);
    rec.vga_lines.push_back(line);
    rec.first_bytes.push_back(row[0]);
    return rec.rows_refused ? ERR_UNSUPPORTED : ERR_OK;
  };
  d.targa_put_bitmap_row = [](BitMap&, const uint8_t* row, int width, int line) {
    EXPECT_EQ(width, 4);
    rec.targa_lines.push_back(line);
    rec.first_bytes.push_back(row[0]);
  };
  return d;
}

class ReaderContract : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // The global outlives a test, so flags and calls left by the previous one must go.
    rec = Recording{};
  }
  void TearDown() override {
    // Tests assign the global reader_display; without this reset the fake would stay installed for
    // later tests, including the one that needs no display.
    reader_display_reset();
    MachineTest::TearDown();
  }
  // A 4x3 file whose row j starts with byte 10 + j.
  std::string file(int depth, uint8_t descriptor) {
    // Type 3 is uncompressed grey and type 2 uncompressed true colour, so the depth alone decides
    // the kind of image.
    TgaSpec s{.type = static_cast<uint8_t>(depth == 8 ? 3 : 2),
              .width = 4,
              .height = 3,
              .depth = static_cast<uint8_t>(depth),
              .descriptor = descriptor};
    std::string pixels;
    // Each row is 4 * depth / 8 bytes, 4 at 8 bits and 12 at 24; the first byte marks the row and
    // the rest is filler.
    for (int j = 0; j < 3; ++j)
      pixels += std::string(1, static_cast<char>(10 + j)) + std::string(4 * depth / 8 - 1, 'x');
    return dir.write("c.tga", tga_header(s) + pixels);
  }
  ScratchDir dir;
};

TEST_F(ReaderContract, DisplayTargetsWithoutADisplayAreUnsupported) {
  std::string path = file(8, 0);
  BitMap bm;
  // Asking for a bitmap as well does not rescue the load: the missing display fails the whole call
  // and nothing is allocated.
  EXPECT_EQ(tga_load_vga(path.c_str(), bm, LOAD_TO_VGA | LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_UNSUPPORTED);
  EXPECT_EQ(tga_load_targa(path.c_str(), bm, LOAD_TO_TARGA, STORE_ANY, 0, 0), ERR_UNSUPPORTED);
  EXPECT_FALSE(bm.Flags & BMF_ALLOCATED);
  // Variants ignore the targets they do not serve.
  EXPECT_EQ(tga_load(path.c_str(), bm, LOAD_TO_VGA | LOAD_TO_TARGA | LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_OK);
  // Loads into the record that the previous call left allocated, so one free at the end is enough.
  EXPECT_EQ(tga_load_vga(path.c_str(), bm, LOAD_TO_TARGA | LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_OK);
  bitmap_free(bm);
}

TEST_F(ReaderContract, RowsGoToTheScreenFromTheTopAndToTheBoardFromTheBottom) {
  reader_display = recording_display();
  struct Case {
    uint8_t descriptor;
    std::vector<int> vga, targa;
  } cases[] = {{0x00, {2, 1, 0}, {0, 1, 2}}, {0x20, {0, 1, 2}, {2, 1, 0}}};
  for (const Case& c : cases) {
    std::string path = file(8, c.descriptor);
    rec = Recording{};
    BitMap bm;
    ASSERT_EQ(tga_load_vga(path.c_str(), bm, LOAD_TO_VGA, STORE_ANY, 0, 0), ERR_OK);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"hicolor", "resolution", "palette", "pick"}));
    EXPECT_EQ(rec.vga_lines, c.vga);
    // The bytes stay in file order for both descriptors: rows are shown as they are read, and only
    // the line number changes.
    EXPECT_EQ(rec.first_bytes, (std::vector<uint8_t>{10, 11, 12}));
    EXPECT_FALSE(bm.Flags & BMF_ALLOCATED);
    rec = Recording{};
    for (StorePrefs prefs : {STORE_ANY, STORE_DISK_ONLY}) {
      rec.targa_lines.clear();
      ASSERT_EQ(tga_load_targa(path.c_str(), bm, LOAD_TO_TARGA | LOAD_TO_BITMAP, prefs, 0, 0), ERR_OK);
      EXPECT_EQ(rec.targa_lines, c.targa);
      bitmap_free(bm);
      // Gives the next load an empty record again, so that nothing from the previous storage
      // preference carries over.
      bitmap_init(bm, 0, 0, 8);
    }
    EXPECT_TRUE(rec.vga_lines.empty());
  }
}

TEST_F(ReaderContract, DeepImagesNeedAHicolourModeOnVga) {
  reader_display = recording_display();
  std::string path = file(24, 0);
  BitMap bm;
  // The 8-bit mode is set and its palette loaded before the depth is refused, but no mode is
  // picked and no row is sent.
  EXPECT_EQ(tga_load_vga(path.c_str(), bm, LOAD_TO_VGA, STORE_ANY, 0, 0), ERR_TOO_MANY_COLORS);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"hicolor", "resolution", "palette"}));
  rec = Recording{};
  // With a bitmap target as well, the same mismatch only drops the screen: the load succeeds and
  // the picture is kept in storage.
  ASSERT_EQ(tga_load_vga(path.c_str(), bm, LOAD_TO_VGA | LOAD_TO_BITMAP, STORE_EXTENDED, 0, 0), ERR_OK);
  EXPECT_TRUE(rec.vga_lines.empty());
  EXPECT_TRUE(bm.Flags & BMF_ALLOCATED);
  bitmap_free(bm);
  rec = Recording{};
  rec.hicolor = true;
  ASSERT_EQ(tga_load_vga(path.c_str(), bm, LOAD_TO_VGA, STORE_ANY, 0, 0), ERR_OK);
  // A successful hicolour mode skips both the resolution and the palette steps.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"hicolor", "pick"}));
  EXPECT_EQ(rec.vga_lines, (std::vector<int>{2, 1, 0}));
}

// A display without a mode to show rows on refuses the load before a row is
// read, whatever the image's depth, and keeps no storage.
TEST_F(ReaderContract, NoScreenToShowRowsOnIsUnsupported) {
  reader_display = recording_display();
  for (int depth : {8, 24}) {
    SCOPED_TRACE(depth);
    std::string path = file(depth, 0);
    rec = Recording{};
    rec.screen = false;
    BitMap bm;
    EXPECT_EQ(tga_load_vga(path.c_str(), bm, LOAD_TO_VGA | LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_UNSUPPORTED);
    // Stopping right after the resolution step is what makes 24 bits give ERR_UNSUPPORTED here
    // instead of ERR_TOO_MANY_COLORS.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"hicolor", "resolution"}));
    EXPECT_TRUE(rec.vga_lines.empty());
    EXPECT_FALSE(bm.Flags & BMF_ALLOCATED);
  }
}

// A screen that refuses the first row stops the load there: it used to be
// reported a success over a blank screen.
TEST_F(ReaderContract, ARefusedRowStopsTheLoad) {
  reader_display = recording_display();
  rec.rows_refused = true;
  std::string path = file(8, 0x20);
  BitMap bm;
  EXPECT_EQ(tga_load_vga(path.c_str(), bm, LOAD_TO_VGA | LOAD_TO_BITMAP, STORE_ANY, 0, 0), ERR_UNSUPPORTED);
  EXPECT_EQ(rec.vga_lines, (std::vector<int>{0}));
  EXPECT_FALSE(bm.Flags & BMF_ALLOCATED);
}

TEST_F(ReaderContract, ShortFileAfterRowsWereShownReleasesTheStorage) {
  reader_display = recording_display();
  std::string bytes = [&] {
    std::string path = file(24, 0);
    // 18 header bytes plus 3 rows of 12 make 54. Dropping 5 leaves 49, so two rows are whole and
    // the third has 7 of its 12 bytes.
    std::string all(static_cast<size_t>(18 + 36), '\0');
    FILE* f = fopen(path.c_str(), "rb");
    size_t n = fread(all.data(), 1, all.size(), f);
    fclose(f);
    return all.substr(0, n - 5);
  }();
  std::string path = dir.write("short.tga", bytes);
  for (StorePrefs prefs : {STORE_ANY, STORE_EXTENDED, STORE_DISK_ONLY}) {
    BitMap bm;
    rec.targa_lines.clear();
    EXPECT_EQ(tga_load_targa(path.c_str(), bm, LOAD_TO_TARGA | LOAD_TO_BITMAP, prefs, 0, 0), ERR_READ);
    // The two whole rows reach the board before the short read is noticed, and they are not taken
    // back; only the storage is undone.
    EXPECT_EQ(rec.targa_lines, (std::vector<int>{0, 1}));
    // Each storage flag is tested because the preferences in the loop can place the picture in
    // different kinds of storage.
    EXPECT_FALSE(bm.Flags & (BMF_ALLOCATED | BMF_DISK | BMF_EMS | BMF_CONVENTIONAL));
  }
}

}  // namespace
