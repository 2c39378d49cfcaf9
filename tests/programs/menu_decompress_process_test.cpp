// IMGMENU's decompression items as a process: the files they write equal
// IMGUNPACK's with the matching options, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/programs/menu_fixture.h"

namespace {

// Drives the menu's decompression items with scripted keys and checks the pictures they write,
// against IMGUNPACK's files where a matching option is listed and through Pillow for the 4-bit BMP
// kinds. SetUp makes the two compressed sources, KP.CMP and J.JPG, that the sessions read. The
// refusal test turns this round: it expects an error text, no new file and an unchanged source.
class MenuDecompress : public MenuProcessTest {
 protected:
  void SetUp() override {
    // A width of 77 makes BMP rows need padding: 231 bytes become 232 at 24 bits, and 77 become 80
    // at 8 bits.
    write_source(77, 51);
    // IMGPACK ends with status 18 and upper-cases the target names.
    ASSERT_TRUE(make("ppmtotga -rgb src.ppm > pic.tga && '" IMGPACK_PATH
                     "' pic.tga kp.cmp /KP >/dev/null; '" IMGPACK_PATH
                     "' pic.tga j.jpg /JFIF >/dev/null; test -f KP.CMP -a -f J.JPG"));
  }
  ::testing::AssertionResult imgunpack(const std::string& source, const std::string& option, std::string* bytes) {
    return utility_file(IMGUNPACK_PATH, source + " want " + option, "WANT", bytes);
  }
};

struct Decompression {
  const char* item;
  const char* kind;  // the answer to the kind question; none for 37 and 39
  const char* option;
};

TEST_F(MenuDecompress, FilesEqualImgunpacksWithTheMatchingOption) {
  const Decompression cases[] = {
      {"35", "0", "/TGA8"},    {"35", "1", "/TGA16"},   {"35", "2", "/TGA24"}, {"35", "3", "/TGA32"},
      {"37", nullptr, "/PCX"}, {"39", nullptr, "/GIF"}, {"41", "7", "/TIF8"},  {"41", "8", "/TIF24"},
      {"43", "2", "/BMP8"},    {"43", "3", "/BMP24"},   {"43", "5", "/PM8"},   {"43", "6", "/PM24"},
  };
  for (const char* source : {"KP.CMP", "J.JPG"}) {
    for (const Decompression& c : cases) {
      SCOPED_TRACE(std::string(source) + " " + c.option);
      std::vector<std::string> answers = {c.item, source, "out.img"};
      // Items 37 and 39 have one possible output and ask no kind question; an extra answer would
      // be read by whatever comes next.
      if (c.kind) answers.push_back(c.kind);
      const MenuRun run = run_menu(dir_, menu_answers(answers) + kMenuNextKey + kMenuExit);
      EXPECT_EQ(run.status, 0) << run.errors;
      // The message is checked in two pieces because the format named in the parentheses changes
      // with the item.
      EXPECT_TRUE(run.shows(std::string(source) + " ")) << run.last_text();
      EXPECT_TRUE(run.shows(" to out.img (")) << run.last_text();
      EXPECT_EQ(run.bells(), 0u);
      const std::string made = file_bytes<std::string>(dir_.path() / "out.img");
      EXPECT_FALSE(made.empty());
      std::string want;
      ASSERT_TRUE(imgunpack(source, c.option, &want));
      EXPECT_TRUE(made == want);
      // Removed so that the next case cannot pass on this one's output.
      std::filesystem::remove(dir_.path() / "out.img");
    }
  }
}

TEST_F(MenuDecompress, FourBitBmpKindsAreReadByPillow) {
  for (const char* answer : {"1", "4"}) {
    SCOPED_TRACE(answer);
    const MenuRun run = run_menu(dir_, menu_answers({"43", "KP.CMP", "four.bmp", answer}) + kMenuNextKey + kMenuExit);
    EXPECT_TRUE(run.shows("File: KP.CMP decompressed to four.bmp (BMP). Press any key to continue."));
    // Mode P would also fit an 8-bit BMP, so the count of at most 16 colours is what holds the
    // picture to 4 bits. A failed Python assert ends the script with an error, which makes the
    // call false.
    ASSERT_TRUE(peers::python("from PIL import Image\nim = Image.open('" + dir_.file("four.bmp") +
                              "')\nassert im.mode == 'P' and im.size == (77, 51), (im.mode, im.size)\n"
                              "assert len(im.getcolors(256)) <= 16\n"));
  }
}

struct Refusal {
  // Raw keys and not a list of answers, because two cases need keys that no Enter follows: the
  // lone x, and 65536, which ends by itself at its fifth digit.
  std::string keys;
  const char* text;
};

TEST_F(MenuDecompress, KindsTheItemOrTheLibraryRefuse) {
  const Refusal cases[] = {
      // The not-valid text waits for a key of its own.
      {menu_answers({"43", "KP.CMP", "out.img", "7"}) + "x", "7 not a valid option"},
      {menu_answers({"35", "KP.CMP", "out.img", "7"}), "Error: -23 Decompressing to TGA. Press any key to continue. "},
      // 65536 would be kind 0 (TGA8) in 16 bits; its fifth digit ends the answer.
      {menu_answers({"35", "KP.CMP", "out.img"}) + "65536",
       "Error: -23 Decompressing to TGA. Press any key to continue. "},
      {menu_answers({"41", "KP.CMP", "out.img", "2"}), "Error: -23 Decompressiing to TIF. Press any key to continue. "},
      {menu_answers({"37", "pic.tga", "out.img"}), "Decompressing to PCX. Press any key to continue. "},
      // The source itself, under any case, is never the target.
      {menu_answers({"35", "KP.CMP", "kp.cmp", "2"}), "Error: -43 Decompressing to TGA. Press any key to continue. "},
      {menu_answers({"37", "KP.CMP", "./KP.CMP"}), "Error: -43 Decompressing to PCX. Press any key to continue. "},
      {menu_answers({"39", "KP.CMP", "KP.CMP"}), "Error: -43 Decompressing to GIF. Press any key to continue. "},
      {menu_answers({"41", "KP.CMP", "Kp.cmp", "8"}), "Error: -43 Decompressiing to TIF. Press any key to continue. "},
      {menu_answers({"43", "KP.CMP", "KP.CMP", "3"}), "Error: -43 Decompressing to BMP. Press any key to continue. "},
  };
  // Taken once before the loop, so a change made by one session is seen in that case and in those
  // after it.
  const std::string source = file_bytes<std::string>(dir_.path() / "KP.CMP");
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.text);
    const MenuRun run = run_menu(dir_, c.keys + kMenuNextKey + kMenuExit);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(run.shows(c.text)) << run.last_text();
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "out.img"));
    // This is the check that counts for the cases whose target is KP.CMP under another spelling,
    // as they never name out.img.
    EXPECT_TRUE(file_bytes<std::string>(dir_.path() / "KP.CMP") == source);
  }
}

}  // namespace
