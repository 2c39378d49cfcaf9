// IMGMENU's load and save items as a process: files from Debian's image
// tools in, files that their decoders read pixel for pixel out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/programs/menu_fixture.h"

namespace {

// The fixture's run strings whole items into one session, so an image that one item loads is still
// there for the next.
class MenuLoadSave : public MenuProcessTest {
 protected:
  // A row of 71 pixels at 24 bits takes 213 bytes, so a BMP row needs 3 bytes of padding and a
  // wrong row length would slant the picture.
  void SetUp() override { write_source(71, 45); }
  // Each inner list is one item, its number first and then its answers. {{"1", "a.tga"}, {"6",
  // "a.gif"}} becomes 1{Enter}a.tga{Enter}{Space}6{Enter}a.gif{Enter}{Space}100{Enter}. This fits
  // items that wait for one key at their end; a test with an extra wait writes its own keys.
  MenuRun run(const std::vector<std::vector<std::string>>& items) {
    std::string keys;
    for (const auto& answers : items) keys += menu_answers(answers) + kMenuNextKey;
    return run_menu(dir_, keys + kMenuExit);
  }
};

struct Source {
  const char* name;
  const char* command;
  const char* item;
};

TEST_F(MenuLoadSave, ALoadSavedAt24BitsKeepsTheSourcePixels) {
  const Source sources[] = {
      {"netpbm.tga", "ppmtotga -rgb src.ppm > netpbm.tga", "1"},
      {"pillowtop.tga",
       "/usr/bin/python3 -c \"from PIL import Image; Image.open('src.ppm').save('pillowtop.tga', orientation=1)\"",
       "1"},
      {"netpbm.pcx", "ppmtopcx src.ppm > netpbm.pcx", "3"},
      {"magick.pcx", "/usr/bin/convert src.ppm -colors 200 magick.pcx", "3"},
      {"netpbm.gif", "pnmquant 256 src.ppm | pamtogif > netpbm.gif", "5"},
      {"netpbm.tif", "pnmtotiff src.ppm > netpbm.tif", "7"},
      {"netpbmlzw.tif", "pnmtotiff -lzw src.ppm > netpbmlzw.tif", "7"},
      {"netpbm.bmp", "ppmtobmp src.ppm > netpbm.bmp", "9"},
      {"os2.bmp", "ppmtobmp -os2 src.ppm > os2.bmp", "9"},
      {"pillow8.bmp",
       "/usr/bin/python3 -c \"from PIL import Image; Image.open('src.ppm').quantize(100).save('pillow8.bmp')\"", "9"},
  };
  for (const Source& s : sources) {
    SCOPED_TRACE(s.name);
    ASSERT_TRUE(make(s.command));
    const MenuRun result = run({{s.item, s.name}, {"2", "out.tga", "24"}});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(result.shows(std::string(s.name) + " loaded to")) << result.last_text();
    EXPECT_TRUE(result.shows("out.tga saved OK.  Press any key to continue."));
    EXPECT_EQ(result.bells(), 0u);
    peers::Rgb source;
    // The expected pixels come from the loaded file, not from src.ppm, because reducing a source
    // to 100, 200 or 256 colours may already have changed them.
    ASSERT_TRUE(decode(s.name, &source));
    EXPECT_TRUE(decodes_as("out.tga", source));
    // Without this, a later save that wrote nothing would be judged on the out.tga of the source
    // before it.
    std::filesystem::remove(dir_.path() / "out.tga");
  }
}

struct Save {
  std::vector<std::string> answers;  // item, name, then its questions
};

TEST_F(MenuLoadSave, EverySaveItemWritesWhatPeersRead) {
  // The GIF of at most 200 colours feeds the saves at 8 bits, the TGA those at 24 and 32.
  ASSERT_TRUE(make("pnmquant 200 src.ppm | pamtogif > eight.gif && ppmtotga -rgb src.ppm > full.tga"));
  peers::Rgb eight, full;
  ASSERT_TRUE(decode("eight.gif", &eight));
  ASSERT_TRUE(decode("full.tga", &full));
  struct Case {
    const char* source_item;
    const char* source;
    std::vector<std::string> save;
    // A reference to one of the two pictures decoded above, which outlive the table.
    const peers::Rgb& expected;
  };
  const Case cases[] = {
      {"1", "full.tga", {"8", "a.tif", "24"}, full},
      {"1", "full.tga", {"10", "a.bmp", "24", "0"}, full},
      {"1", "full.tga", {"10", "pm.bmp", "24", "1"}, full},
      {"1", "full.tga", {"2", "a32.tga", "32"}, full},
      {"5", "eight.gif", {"2", "a8.tga", "8"}, eight},
      {"5", "eight.gif", {"4", "a.pcx", "8"}, eight},
      {"5", "eight.gif", {"6", "a.gif"}, eight},
      {"5", "eight.gif", {"8", "a8.tif", "8"}, eight},
      {"5", "eight.gif", {"10", "a8.bmp", "8", "0"}, eight},
  };
  for (const Case& c : cases) {
    // save[1] is the file name, after the item number. The names differ from case to case, so no
    // case can pass on another's file.
    SCOPED_TRACE(c.save[1]);
    const MenuRun result = run({{c.source_item, c.source}, c.save});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(result.shows(c.save[1] + " saved OK.  Press any key to continue."));
    EXPECT_TRUE(decodes_as(c.save[1], c.expected));
  }
  // OS/2 headers: the 12-byte kind.
  EXPECT_TRUE(peers::run("file '" + dir_.file("pm.bmp") + "' | grep -q 'OS/2'"));
}

TEST_F(MenuLoadSave, AFailedLoadLeavesNoImageAndAFailedSaveTellsItsCode) {
  ASSERT_TRUE(make("ppmtotga -rgb src.ppm > full.tga"));
  // The first load succeeds and the second fails. The save is then refused, which shows that a
  // failed load also gives up the image loaded before it. The refusal comes before the name is
  // asked, so item 2 has no answers here.
  const MenuRun result = run({{"1", "full.tga"}, {"1", "missing.tga"}, {"2"}});
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_TRUE(result.shows("Error: -10 loading TGA to BitMap. Press any key to continue."));
  EXPECT_TRUE(result.shows("Error: No image in the BitMap allocated. Press any key to continue."));
  EXPECT_EQ(result.bells(), 2u);

  // The last answer is the depth: 2 bits a pixel is refused with the code -13.
  const MenuRun save = run({{"1", "full.tga"}, {"4", "out.pcx", "2"}});
  EXPECT_TRUE(save.shows("Error: -13 saving BitMap to PCX. Press any key to continue.")) << save.last_text();
  EXPECT_EQ(save.bells(), 1u);
}

TEST_F(MenuLoadSave, ArrowAndFunctionKeysTypeNothingIntoAName) {
  ASSERT_TRUE(make("ppmtotga -rgb src.ppm > full.tga"));
  // Their scan codes were H, K, ; and S: "HKfull.tga;S".
  const MenuRun run = run_menu(dir_, menu_answers({"1", "{Up}{Left}full.tga{F1}{Del}"}) + kMenuNextKey + kMenuExit);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(run.shows("full.tga loaded to the BitMap. Press any key to continue."));
  // A stray letter in the name would make the load fail, and a failed load rings the bell.
  EXPECT_EQ(run.bells(), 0u);
}

TEST_F(MenuLoadSave, ABmpKindOtherThan0Or1StopsTheSave) {
  ASSERT_TRUE(make("ppmtotga -rgb src.ppm > full.tga"));
  // The refusal waits for one key of its own, then the item's wait follows.
  const MenuRun result = run_menu(dir_, menu_answers({"1", "full.tga"}) + kMenuNextKey +
                                            menu_answers({"10", "a.bmp", "24", "2"}) + "x" + kMenuNextKey + kMenuExit);
  EXPECT_EQ(result.status, 0) << result.errors;
  const MenuRun::Screen* refusal = result.screen_with("2 not a valid option");
  ASSERT_NE(refusal, nullptr);
  EXPECT_EQ(refusal->row(24), "2 not a valid option");
  // The refusal must come before the file is created, so not even an empty one may remain.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "a.bmp"));
}

TEST_F(MenuLoadSave, ACompressedFileLoadsAsItsDecompressorDecodesIt) {
  // The batch programs end with status 18 and upper-case their names.
  ASSERT_TRUE(make("ppmtotga -rgb src.ppm > full.tga; for o in K JFIF; do '" IMGPACK_PATH
                   "' full.tga $o.cmp /$o; '" IMGUNPACK_PATH "' $o.CMP $o.tga /TGA24; done >/dev/null; true"));
  for (const char* name : {"K", "JFIF"}) {
    SCOPED_TRACE(name);
    // Item 11 and the batch decompressor read the same .CMP file. Both results are decoded forms
    // of it, so what compression lost does not count as a difference.
    const MenuRun result = run({{"11", std::string(name) + ".CMP"}, {"2", "out.tga", "24"}});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(result.shows("Image decompressed to a BitMap. Press any key to continue."));
    peers::Rgb unpacked;
    // The shell line above ends in true and hides its own failures; a preparation that wrote no
    // file is caught here.
    ASSERT_TRUE(decode(std::string(name) + ".TGA", &unpacked));
    EXPECT_TRUE(decodes_as("out.tga", unpacked));
  }
  // A plain TGA is no compressed file, so the item ends with its error text and one bell.
  const MenuRun broken = run({{"11", "full.tga"}});
  EXPECT_TRUE(broken.shows("Decompressing to the BitMap. Press any key to continue."));
  EXPECT_EQ(broken.bells(), 1u);
}

}  // namespace
