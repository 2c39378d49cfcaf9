// IMGMENU's file items as a process: identification of files made by
// Debian's image tools, matching identify, and conversion between formats.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/programs/menu_fixture.h"

namespace {

// Checks the menu's two file items against outside tools: 45, which names a file's format, size
// and depth, and 46, which converts a file. Test pictures come from one 90 by 55 source through
// command-line tools, so the menu has to read files it did not write. Identification is compared
// with identify and with the exact screen rows, and conversions with Pillow's reading of source
// and result. Refused input must give its message on the bottom row, ring once and, for
// conversions, leave the source as it was.
class MenuFiles : public MenuProcessTest {
 protected:
  void SetUp() override { write_source(90, 55); }
  // identify's format name, width and height.
  std::string identify(const std::string& name) {
    const std::string out = dir_.file("identify.txt");
    // An EXPECT, since the ASSERT macros return without a value and cannot be used in a function
    // that returns a string.
    EXPECT_TRUE(peers::run(std::string(peers::kIdentify) + " -format '%m %w %h' '" + dir_.file(name) + "' > '" + out +
                           "' 2>/dev/null"));
    return file_bytes<std::string>(out);
  }
};

struct Identified {
  const char* name;
  const char* command;
  // These names are finer than the menu's: BMP, BMP2 and BMP3 are all a Windows BMP to item 45.
  const char* identify_format;  // what identify calls it
  const char* kind;             // the menu's words
  int bits;                     // as the file stores its pixels
};

TEST_F(MenuFiles, FileInformationMatchesIdentify) {
  // Each command makes the file its row names. The depth follows the palette where there is one:
  // 16 colours in s.gif need 4 bits. The JPEG rows both expect 24, even g.jpg, which is made with
  // -grayscale.
  const Identified files[] = {
      {"a.tga", "ppmtotga -rgb src.ppm > a.tga", "TGA", "a TGA file format", 24},
      {"m.tga", "pnmquant 256 src.ppm | ppmtotga -cmap > m.tga", "TGA", "a TGA file format", 8},
      {"a.pcx", "ppmtopcx src.ppm > a.pcx", "PCX", "a PCX file format", 24},
      {"m.pcx", "/usr/bin/convert src.ppm -colors 200 m.pcx", "PCX", "a PCX file format", 8},
      {"a.gif", "pnmquant 256 src.ppm | pamtogif > a.gif", "GIF", "a GIF file format", 8},
      {"s.gif", "pnmquant 16 src.ppm | pamtogif > s.gif", "GIF", "a GIF file format", 4},
      {"a.tif", "pnmtotiff src.ppm > a.tif", "TIFF", "a TIF file format", 24},
      {"g.tif", "ppmtopgm src.ppm | pnmtotiff -lzw > g.tif", "TIFF", "a TIF file format", 8},
      {"b.tif", "ppmtopgm src.ppm | pgmtopbm | pnmtotiff > b.tif", "TIFF", "a TIF file format", 1},
      {"a.bmp", "ppmtobmp src.ppm > a.bmp", "BMP3", "a Windows BMP file format", 24},
      {"f.bmp", "/usr/bin/convert src.ppm -colors 16 f.bmp", "BMP", "a Windows BMP file format", 4},
      // Identification takes an OS/2 header for a Windows BMP.
      {"o.bmp", "ppmtobmp -os2 src.ppm > o.bmp", "BMP2", "a Windows BMP file format", 24},
      {"a.jpg", "cjpeg src.ppm > a.jpg", "JPEG", "a JPEG File Interchange Format (JFIF)", 24},
      {"g.jpg", "ppmtopgm src.ppm | cjpeg -grayscale > g.jpg", "JPEG", "a JPEG File Interchange Format (JFIF)", 24},
  };
  for (const Identified& f : files) {
    SCOPED_TRACE(f.name);
    ASSERT_TRUE(make(std::string(f.command) + " 2>/dev/null"));
    // Checks the test file before the menu sees it, so a tool that made something else is not
    // mistaken for a fault in the menu.
    EXPECT_EQ(identify(f.name), std::string(f.identify_format) + " 90 55");
    const MenuRun run = run_menu(dir_, menu_answers({"45", f.name}) + kMenuNextKey + kMenuExit);
    EXPECT_EQ(run.status, 0) << run.errors;
    // A session passes through several screens; this text picks out the one with the answer. The
    // ASSERT stops before a null pointer is used.
    const MenuRun::Screen* screen = run.screen_with("Bits/Pixel");
    ASSERT_NE(screen, nullptr);
    const std::vector<std::string> want = {"File: " + std::string(f.name) + " is " + f.kind,
                                           "Width      = 90",
                                           "Height     = 55",
                                           "Bits/Pixel = " + std::to_string(f.bits),
                                           "",
                                           "",
                                           "Press any key to continue."};
    // Rows are compared whole and by position from the top, so the two empty rows must really be
    // empty and stray text beside a value fails.
    for (size_t row = 0; row < want.size(); ++row) EXPECT_EQ(screen->row(row), want[row]) << row;
    EXPECT_EQ(run.bells(), 0u);
  }
}

TEST_F(MenuFiles, TheSystemsOwnCompressedFilesAreNamed) {
  // The closing true makes the command succeed whatever status IMGPACK ends with. A file that was
  // not made shows up in the checks below, which use the upper-case names IMGPACK gives its
  // targets.
  ASSERT_TRUE(make("ppmtotga -rgb src.ppm > a.tga; '" IMGPACK_PATH "' a.tga k.cmp /K; '" IMGPACK_PATH
                   "' a.tga jt.tif /JTIF; true >/dev/null"));
  // identify reads the JPEG-in-TIFF file as a TIFF of the same size.
  EXPECT_EQ(identify("JT.TIF"), "TIFF 90 55");
  // The first element spells out the pair type, from which the list takes its own; the second can
  // then be plain braces.
  for (const auto& [name, kind] : {std::pair<std::string, std::string>{"K.CMP", "a KORV compressed file format"},
                                   {"JT.TIF", "a JPEG TIF file format (JTIF)"}}) {
    const MenuRun run = run_menu(dir_, menu_answers({"45", name}) + kMenuNextKey + kMenuExit);
    // For JT.TIF the menu has to look further than identify does: the file is a valid TIFF, yet
    // plain "a TIF file format" would be wrong.
    EXPECT_TRUE(run.shows("File: " + name + " is " + kind)) << name;
    EXPECT_TRUE(run.shows("Width      = 90")) << name;
  }
}

TEST_F(MenuFiles, UnrecognisedFilesRingTheBell) {
  ASSERT_TRUE(
      make("echo not an image > notes.txt && ppmtopgm src.ppm | pgmtopbm | pnmtotiff -g3 > fax.tif 2>/dev/null"));
  // Three different causes share one message: a text file, a TIFF with Group 3 fax compression,
  // and a name that does not exist.
  for (const char* name : {"notes.txt", "fax.tif", "missing.tga"}) {
    SCOPED_TRACE(name);
    const MenuRun run = run_menu(dir_, menu_answers({"45", name}) + kMenuNextKey + kMenuExit);
    const std::string text = "Error: " + std::string(name) + " Unrecognized file format.  Press any key to continue.";
    const MenuRun::Screen* message = run.screen_with(text);
    ASSERT_NE(message, nullptr);
    // Equality with the whole row also holds the message to its two spaces before "Press".
    EXPECT_EQ(message->row(24), text);
    EXPECT_EQ(run.bells(), 1u);
  }
}

struct Conversion {
  const char* source;
  // Width and height 0 keep the source's size. The format numbers used here are 1 PCX, 2 GIF, 3
  // TIF, 4 TGA, 6 Windows BMP and 14 OS/2 BMP.
  std::vector<std::string> answers;  // output name, format, width, height, bits
};

TEST_F(MenuFiles, ConvertedFilesAreTheSourceAsPeersReadIt) {
  ASSERT_TRUE(make("ppmtotga -rgb src.ppm > a.tga && pnmquant 200 src.ppm | pamtogif > m.gif 2>/dev/null"));
  // The 24-bit source goes to 24 or 32 bits and the 200-colour GIF to 8, so no case has to give up
  // colours and the result can be held against the source.
  const Conversion cases[] = {
      {"a.tga", {"o.tif", "3", "0", "0", "24"}},   {"a.tga", {"o.bmp", "6", "0", "0", "24"}},
      {"a.tga", {"o2.bmp", "14", "0", "0", "24"}}, {"a.tga", {"o.tga", "4", "0", "0", "32"}},
      {"m.gif", {"o.pcx", "1", "0", "0", "8"}},    {"m.gif", {"o.gif", "2", "0", "0", "8"}},
      {"m.gif", {"o8.tga", "4", "0", "0", "8"}},   {"m.gif", {"o8.bmp", "6", "0", "0", "8"}},
  };
  for (const Conversion& c : cases) {
    SCOPED_TRACE(c.answers[0]);
    std::vector<std::string> answers = {"46", c.source};
    answers.insert(answers.end(), c.answers.begin(), c.answers.end());
    const MenuRun run = run_menu(dir_, menu_answers(answers) + kMenuNextKey + kMenuExit);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(run.shows("File: " + std::string(c.source) + " converted to " + c.answers[0] + " successfully."));
    EXPECT_EQ(run.bells(), 0u);
    peers::Rgb source;
    // Pillow reads the source too, so both sides of the comparison come from the same decoder.
    ASSERT_TRUE(decode(c.source, &source));
    EXPECT_TRUE(decodes_as(c.answers[0], source));
  }
  // The pixels are the same under either BMP header, so decoding cannot tell format 14 from 6; the
  // file command can.
  EXPECT_TRUE(peers::run("file '" + dir_.file("o2.bmp") + "' | grep -q 'OS/2'"));

  // The target does not keep the proportions: at 45 wide, half of 90, the height would be about
  // 27, not 20. Both answers must therefore be used. Only the size is checked, as the pixels
  // depend on the scaling.
  const MenuRun resized =
      run_menu(dir_, menu_answers({"46", "a.tga", "small.tga", "4", "45", "20", "24"}) + kMenuNextKey + kMenuExit);
  EXPECT_TRUE(resized.shows("File: a.tga converted to small.tga successfully."));
  peers::Rgb small;
  ASSERT_TRUE(decode("small.tga", &small));
  EXPECT_EQ(small.width, 45);
  EXPECT_EQ(small.height, 20);
}

struct Refusal {
  // The list ends at the answer that is refused: after the source name for notes.txt, after the
  // format for 5, and after the bits for the depth errors.
  std::vector<std::string> answers;
  const char* text;
};

TEST_F(MenuFiles, ConversionsThatAreRefused) {
  ASSERT_TRUE(make("ppmtotga -rgb src.ppm > a.tga && echo not an image > notes.txt"));
  const std::string source = file_bytes<std::string>(dir_.path() / "a.tga");
  // Each depth is one its format does not take, though another may: 24 is refused for PCX but is
  // fine for TIF, and 32 is refused for BMP but is fine for TGA.
  const Refusal cases[] = {
      {{"notes.txt"}, "Error: notes.txt Unknown file format.  Press any key to continue."},
      {{"a.tga", "out.img", "5"}, "Error: Unknown file format. Press any key to continue."},
      {{"a.tga", "out.img", "1", "0", "0", "24"},
       "Error: PCX can only be 1, 4, or 8-Bits/pixel. Press any key to continue."},
      {{"a.tga", "out.img", "2", "0", "0", "4"}, "Error: GIF can only be 8-Bits/pixel. Press any key to continue."},
      {{"a.tga", "out.img", "3", "0", "0", "4"},
       "Error: TIF can only be 1, 8, or 24-Bits/pixel. Press any key to continue."},
      {{"a.tga", "out.img", "4", "0", "0", "1"},
       "Error: TGA can only be 8, 16, 24, or 32-Bits/pixel. Press any key to continue."},
      {{"a.tga", "out.img", "6", "0", "0", "1"},
       "Error: BMP can only be 4, 8, or 24 Bits/pixel. Press any key to continue."},
      {{"a.tga", "out.img", "14", "0", "0", "32"},
       "Error: BMP can only be 4, 8, or 24 Bits/pixel. Press any key to continue."},
      // The source would be truncated before it is read.
      {{"a.tga", "A.TGA", "4", "0", "0", "24"}, "Error: -43 File convert. Press any key to continue."},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> answers = {"46"};
    answers.insert(answers.end(), c.answers.begin(), c.answers.end());
    const MenuRun run = run_menu(dir_, menu_answers(answers) + kMenuNextKey + kMenuExit);
    EXPECT_EQ(run.status, 0) << run.errors;
    const MenuRun::Screen* message = run.screen_with(c.text);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->row(24), c.text);
    EXPECT_EQ(run.bells(), 1u);
    // The refusal has to come before the target is created, even when every question has been
    // answered.
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "out.img"));
    // For the A.TGA case this is the real test, since its target is the source under another case.
    EXPECT_TRUE(file_bytes<std::string>(dir_.path() / "a.tga") == source);
  }
}

}  // namespace
