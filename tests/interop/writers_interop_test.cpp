// Our GIF, PCX and BMP files, at every depth each writer offers, decode in
// netpbm and Pillow to the picture the record shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "core/optimize.h"
#include "core/palette_choice.h"
#include "formats/bmp/bmp_writer.h"
#include "formats/gif/gif_writer.h"
#include "formats/pcx/pcx_writer.h"
#include "tests/support/indexed_records.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/started_machine.h"

namespace {

class WritersInterop : public StartedMachine {};

struct Record {
  const char* name;
  std::function<void(BitMap&)> make;
};

const peers::Rgb& picture() {
  static const peers::Rgb p = peers::test_picture(37, 23);
  return p;
}

const Record kRecords[] = {
    {"1-bit", [](BitMap& bm) { make_indexed(bm, 37, 23, 1, 2); }},
    {"4-bit", [](BitMap& bm) { make_indexed(bm, 37, 23, 4, 16); }},
    {"8-bit of 13 colours", [](BitMap& bm) { make_indexed(bm, 37, 23, 8, 13); }},
    {"8-bit of 256 colours", [](BitMap& bm) { make_indexed(bm, 37, 23, 8, 256); }},
    {"24-bit RGB", [](BitMap& bm) { make_rgb(bm, picture(), COLOR_ORDER_RGB); }},
    {"24-bit BGR", [](BitMap& bm) { make_rgb(bm, picture(), COLOR_ORDER_BGR); }},
};

// Pillow reads no packed 4-bit PCX, and reads 1-bit PCX as black and white.
enum PillowReads { kPillowNo, kPillowExact, kPillowBilevel };

struct Writer {
  const char* name;
  int bits;
  const char* netpbm;
  PillowReads pillow;
  std::function<int(const std::string&, BitMap&)> save;
};

const Writer kWriters[] = {
    {"gif", 8, "giftopnm", kPillowExact, [](const std::string& p, BitMap& bm) { return gif_save(p.c_str(), bm, 8); }},
    {"pcx1", 1, "pcxtoppm", kPillowBilevel,
     [](const std::string& p, BitMap& bm) { return pcx_save(p.c_str(), bm, 1); }},
    {"pcx4", 4, "pcxtoppm", kPillowNo, [](const std::string& p, BitMap& bm) { return pcx_save(p.c_str(), bm, 4); }},
    {"pcx8", 8, "pcxtoppm", kPillowExact, [](const std::string& p, BitMap& bm) { return pcx_save(p.c_str(), bm, 8); }},
    {"pcx24", 24, "pcxtoppm", kPillowExact,
     [](const std::string& p, BitMap& bm) { return pcx_save(p.c_str(), bm, 24); }},
    {"bmp4", 4, "bmptopnm", kPillowExact,
     [](const std::string& p, BitMap& bm) { return bmp_save(p.c_str(), bm, 4, 1); }},
    {"bmp8", 8, "bmptopnm", kPillowExact,
     [](const std::string& p, BitMap& bm) { return bmp_save(p.c_str(), bm, 8, 1); }},
    {"bmp24", 24, "bmptopnm", kPillowExact,
     [](const std::string& p, BitMap& bm) { return bmp_save(p.c_str(), bm, 24, 1); }},
    {"os2-4", 4, "bmptopnm", kPillowExact,
     [](const std::string& p, BitMap& bm) { return bmp_save(p.c_str(), bm, 4, 2); }},
    {"os2-8", 8, "bmptopnm", kPillowExact,
     [](const std::string& p, BitMap& bm) { return bmp_save(p.c_str(), bm, 8, 2); }},
    {"os2-24", 24, "bmptopnm", kPillowExact,
     [](const std::string& p, BitMap& bm) { return bmp_save(p.c_str(), bm, 24, 2); }},
};

// Index 0 black, 1 white, as a bilevel reader shows a 1-bit file.
peers::Rgb bilevel(const peers::Rgb& picture, const uint8_t* entry0) {
  peers::Rgb out = picture;
  for (size_t i = 0; i < out.pixels.size(); i += 3) {
    const bool white = !std::equal(entry0, entry0 + 3, &out.pixels[i]);
    out.pixels[i] = out.pixels[i + 1] = out.pixels[i + 2] = white ? 255 : 0;
  }
  return out;
}

// The picture a writer should store: exact wherever the depth holds the
// record; a deep record at 8 bits is the 256-colour reduction.
bool expected_picture(const Writer& w, const Record& r, BitMap& bm, peers::Rgb* out) {
  const bool bmp = w.netpbm == std::string("bmptopnm");
  if (bm.BitsPerPixel > 8 && w.bits == 8) {
    BitMap reduced;
    EXPECT_EQ(optimize_bitmap(bm, reduced, bitmap_reduce_method, 256), ERR_OK);
    *out = record_picture(reduced);
    bitmap_free(reduced);
    return true;
  }
  // A 1-bit record is black and white at 4 bits, and in BMP at 8 bits too.
  if (bm.BitsPerPixel == 1 && (w.bits == 4 || (bmp && w.bits == 8))) {
    *out = bilevel(record_picture(bm), bm.Palette.data());
    return true;
  }
  if (w.bits >= bm.BitsPerPixel || (w.bits == 4 && r.name == std::string("8-bit of 13 colours"))) {
    *out = record_picture(bm);
    return true;
  }
  return false;  // a reduction: checked by the unit tests
}

TEST_F(WritersInterop, PeersDecodeOurFilesToTheRecordsPicture) {
  ScratchDir dir;
  for (const Writer& w : kWriters) {
    for (const Record& r : kRecords) {
      SCOPED_TRACE(std::string(w.name) + " from " + r.name);
      BitMap bm;
      r.make(bm);
      const std::string path = dir.file(std::string(w.name) + "-" + std::to_string(&r - kRecords));
      ASSERT_EQ(w.save(path, bm), ERR_OK);
      peers::Rgb expected, netpbm, pillow;
      if (expected_picture(w, r, bm, &expected)) {
        ASSERT_TRUE(netpbm_decode(w.netpbm, path, &netpbm));
        EXPECT_TRUE(same_picture(netpbm, expected)) << "netpbm";
        if (w.pillow != kPillowNo) {
          ASSERT_TRUE(pillow_decode(path, &pillow));
          if (w.pillow == kPillowBilevel && bm.BitsPerPixel == 1) expected = bilevel(expected, bm.Palette.data());
          EXPECT_TRUE(same_picture(pillow, expected)) << "pillow";
        }
      }
      bitmap_free(bm);
    }
  }
}

}  // namespace
