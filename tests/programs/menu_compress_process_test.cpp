// IMGMENU's compression items as a process: the files they write equal
// IMGPACK's with the matching options, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/programs/menu_fixture.h"

namespace {

// Drives the menu with scripted keys and compares the compressed files it writes with those
// IMGPACK makes from the same sources. SetUp leaves one picture in five formats, one for each item
// that compresses a file. A test turns answers into keys, runs a whole session in the scratch
// directory, then looks at what it left: screens, bells and files. Sessions share that directory,
// so a file left by one is still there for the next.
class MenuCompress : public MenuProcessTest {
 protected:
  void SetUp() override {
    write_source(83, 57);
    // The steps are chained with &&, so the setup fails when one of them does. The GIF goes
    // through pnmquant first because the format holds at most 256 colours in a palette.
    ASSERT_TRUE(make(
        "ppmtotga -rgb src.ppm > pic.tga && ppmtopcx src.ppm > pic.pcx"
        " && pnmquant 256 src.ppm | pamtogif > pic.gif && pnmtotiff src.ppm > pic.tif && ppmtobmp src.ppm > pic.bmp"));
  }
  // IMGPACK's file for the source and options.
  ::testing::AssertionResult imgpack(const std::string& source, const std::string& options, std::string* bytes) {
    // Success means that WANT.CMP exists; IMGPACK's exit status is not looked at. The helper
    // deletes the file after reading it, since a leftover would let a later failed run pass for a
    // good one.
    return utility_file(IMGPACK_PATH, source + " want.cmp " + options, "WANT.CMP", bytes);
  }
};

struct Compression {
  const char* item;
  const char* source;
  std::vector<std::string> answers;  // format, Qfactor, then the palette when the format is 0
  // IMGPACK's spelling of the same answers: format 0 is /KP with palette answer 1 and /K with
  // palette answer 0.
  const char* options;
};

TEST_F(MenuCompress, FilesEqualImgpacksWithTheMatchingOptions) {
  const Compression cases[] = {
      {"34", "pic.tga", {"0", "PQ2", "1"}, "/KP /PQ2"},
      {"34", "pic.tga", {"1", "75"}, "/JFIF /75"},
      {"36", "pic.pcx", {"1", "75"}, "/JFIF /75"},
      {"36", "pic.pcx", {"0", "qs", "0"}, "/K /QS"},  // upper-cased before it is parsed
      {"38", "pic.gif", {"2", "40"}, "/JTIF /40"},
      {"38", "pic.gif", {"3", "20"}, "/K1JFIF /20"},
      {"40", "pic.tif", {"5", "30"}, "/K2JFIF /30"},
      {"40", "pic.tif", {"6", "200"}, "/K2JTIF /200"},
      {"42", "pic.bmp", {"4", "90"}, "/K1JTIF /90"},
      {"42", "pic.bmp", {"0", "mc", "1"}, "/KP /MC"},
      // The whole answer is kept, far beyond 100 characters: leading zeros, then 75.
      {"34", "pic.tga", {"1", std::string(124, '0') + "075"}, "/JFIF /75"},
  };
  for (const Compression& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " " + c.options);
    std::vector<std::string> answers = {c.item, c.source, "out.cmp"};
    // The answers must follow the order of the questions. Formats 1 to 6 take two more answers
    // here and format 0 takes three, because only it is followed by the palette question.
    answers.insert(answers.end(), c.answers.begin(), c.answers.end());
    const MenuRun run = run_menu(dir_, menu_answers(answers) + kMenuNextKey + kMenuExit);
    EXPECT_EQ(run.status, 0) << run.errors;
    // Item 40 words its success without the colon. With %s replaced, item 34 has to show "File:
    // pic.tga compressed to out.cmp. Press any key to continue."
    const char* success = std::string(c.item) == "40" ? "File %s compressed" : "File: %s compressed";
    EXPECT_TRUE(run.shows(std::string(success).replace(std::string(success).find("%s"), 2, c.source) +
                          " to out.cmp. Press any key to continue."));
    EXPECT_EQ(run.bells(), 0u);
    const std::string made = file_bytes<std::string>(dir_.path() / "out.cmp");
    EXPECT_FALSE(made.empty());
    std::string want;
    ASSERT_TRUE(imgpack(c.source, c.options, &want));
    EXPECT_TRUE(made == want);
    // Without this, a session that wrote nothing would be judged by the file of the case before
    // it.
    std::filesystem::remove(dir_.path() / "out.cmp");
  }
}

TEST_F(MenuCompress, ThePaletteQuestionComesBackUntil0Or1) {
  for (const char* item : {"34", "42"}) {
    SCOPED_TRACE(item);
    const std::string source = std::string(item) == "34" ? "pic.tga" : "pic.bmp";
    // The 5 and the -1 are refused and the question is put again; the final 1 is taken, which is
    // why the wanted file is made with /KP. Had 5 been accepted, the answers after it would have
    // gone to whatever the menu asks next.
    const MenuRun run =
        run_menu(dir_, menu_answers({item, source, "out.cmp", "0", "PQ1", "5", "-1", "1"}) + kMenuNextKey + kMenuExit);
    EXPECT_EQ(run.status, 0) << run.errors;
    // The echoed 5 is part of the text, so the prompt must have been on the screen together with
    // the refused answer.
    const char* prompt =
        std::string(item) == "34" ? "Save VGA palette? 0 - No, 1 - YES: 5" : "Save VGA palette? te? 0 - No, 1 - YES: 5";
    EXPECT_TRUE(run.shows(prompt));
    std::string want;
    ASSERT_TRUE(imgpack(source, "/KP /PQ1", &want));
    EXPECT_TRUE(file_bytes<std::string>(dir_.path() / "out.cmp") == want);
  }
}

struct BadQfactor {
  const char* item;
  const char* source;
  const char* text;
  // Items 34 and 38 ring once; the other three show their message in silence.
  size_t bells;
};

TEST_F(MenuCompress, ABadQfactorStopsBeforeAnythingIsWritten) {
  const BadQfactor cases[] = {
      {"34", "pic.tga", "Error: Bad qfactor. Press any key to continue.", 1},
      {"36", "pic.pcx", "Error: Bad qfactor.", 0},
      {"38", "pic.gif", "Error: Bad qfactor. Press any key to continue.", 1},
      {"40", "pic.tif", "Error: Bad qfactor. Press any key to continue.", 0},
      {"42", "pic.bmp", "Error: Bad qfactor. Press any key to continue.", 0},
  };
  for (const BadQfactor& c : cases) {
    SCOPED_TRACE(c.item);
    // Format 0: the palette is still asked for before the Qfactor is judged.
    const MenuRun run =
        run_menu(dir_, menu_answers({c.item, c.source, "out.cmp", "0", "abc", "1"}) + kMenuNextKey + kMenuExit);
    EXPECT_EQ(run.status, 0) << run.errors;
    const MenuRun::Screen* message = run.screen_with(c.text);
    ASSERT_NE(message, nullptr);
    // Item 36's text is also how the longer messages begin, so finding it is not enough: the whole
    // bottom row has to equal it.
    EXPECT_EQ(message->row(24), c.text);
    EXPECT_EQ(run.bells(), c.bells);
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "out.cmp"));
  }
}

TEST_F(MenuCompress, TheCurrentImageCompressesAsItsFileDoes) {
  // Item 12 compresses the image in memory and asks for no source. Each run_menu call is a session
  // of its own, so every key string here has to load the picture again.
  const std::string load = menu_answers({"1", "pic.tga"}) + kMenuNextKey;
  const MenuRun jfif = run_menu(dir_, load + menu_answers({"12", "out.cmp", "1", "75"}) + kMenuNextKey + kMenuExit);
  EXPECT_EQ(jfif.status, 0) << jfif.errors;
  EXPECT_TRUE(jfif.shows("BitMap compressed. Press any key to continue."));
  std::string want;
  ASSERT_TRUE(imgpack("pic.tga", "/JFIF /75", &want));
  EXPECT_TRUE(file_bytes<std::string>(dir_.path() / "out.cmp") == want);

  // The Qfactor is judged at once: no palette question follows it.
  const MenuRun bad = run_menu(dir_, load + menu_answers({"12", "bad.cmp", "0", "abc"}) + kMenuNextKey + kMenuExit);
  EXPECT_EQ(bad.status, 0) << bad.errors;
  EXPECT_TRUE(bad.shows("Bad qfactor. Press any key to continue."));
  EXPECT_FALSE(bad.shows("Save VGA palette?"));
  EXPECT_EQ(bad.bells(), 1u);

  // A preset is for KORV only: the front door answers -21.
  const MenuRun preset = run_menu(dir_, load + menu_answers({"12", "qs.cmp", "1", "QS"}) + kMenuNextKey + kMenuExit);
  // QS is a valid Qfactor word, so it passes the check that stopped abc and fails in the
  // compression itself, hence a code in the message.
  EXPECT_TRUE(preset.shows("Error: -21 compressing the BitMap. Press any key to continue."));
  EXPECT_EQ(preset.bells(), 1u);
  // 65536 is not format 0 (KORV) in 16 bits. Its fifth digit ends the answer.
  const MenuRun wide =
      run_menu(dir_, load + menu_answers({"12", "w.cmp"}) + "65536" + menu_answers({"30"}) + kMenuNextKey + kMenuExit);
  // The 30 that follows is a valid Qfactor, so the error comes from the format.
  EXPECT_TRUE(wide.shows("Error: -9 compressing the BitMap. Press any key to continue."));
}

TEST_F(MenuCompress, TheSourceIsNeverTheTarget) {
  // Each name needs a three-letter stem: source + 3 skips it, which turns pic.tga into PIC.tga for
  // the third target.
  const std::pair<const char*, const char*> items[] = {
      {"34", "pic.tga"}, {"36", "pic.pcx"}, {"38", "pic.gif"}, {"40", "pic.tif"}, {"42", "pic.bmp"}};
  for (const auto& [item, source] : items) {
    // Read before the item's three sessions, so damage done by one of them shows in the
    // comparison.
    const std::string before = file_bytes<std::string>(dir_.path() / source);
    // The same file under another case or path is the same file.
    for (const std::string& target :
         {std::string(source), std::string("./") + source, std::string("PIC") + (source + 3)}) {
      SCOPED_TRACE(std::string(item) + " " + target);
      const MenuRun run = run_menu(dir_, menu_answers({item, source, target, "1", "75"}) + kMenuNextKey + kMenuExit);
      EXPECT_EQ(run.status, 0) << run.errors;
      EXPECT_TRUE(run.shows("Error: -43 compressing " + std::string(source) + ". Press any key to continue."));
      EXPECT_EQ(run.bells(), 1u);
      // The message alone would not prove this: opening the target for writing could already have
      // emptied the source.
      EXPECT_TRUE(file_bytes<std::string>(dir_.path() / source) == before);
    }
  }
}

}  // namespace
