// IMGMENU's start, selection and end, run as a process with a key script.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "tests/programs/menu_run.h"
#include "tests/support/peer_tools.h"

namespace {

// These 24 rows and the prompt below them fill the 25-row screen. The rows are compared whole,
// spacing included, so a changed blank in the menu fails the test too.
constexpr std::array<const char*, 24> kMenuRows = {
    " 1- Load TGA file to BitMap.             2- Save BitMap as TGA file.",
    " 3- Load PCX file to BitMap.             4- Save BitMap as PCX file.",
    " 5- Load GIF file to BitMap.             6- Save BitMap as GIF file.",
    " 7- Load TIF file to BitMap.             8- Save BitMap as TIF file.",
    " 9- Load BMP file to BitMap.            10- Save BitMap as BMP file.",
    "11- Load KORV/JFIF/JTIF file to BitMap. 12- Save BitMap as KORV/JFIF/JTIF file.",
    "13- Flip BitMap.      14- Reverse BitMap.  15- Resize BitMap.  16 Rotate Bitmap",
    "17- Optimize BitMap.  18- Clear BitMap.    19- Change BitMap position.",
    "20- View BitMap on TARGA.               21- View BitMap on VGA.",
    "22- View TGA file on TARGA.             23- View TGA file on VGA.",
    "24- View PCX file on TARGA.             25- View PCX file on VGA.",
    "26- View GIF file on TARGA.             27- View GIF file on VGA.",
    "28- View TIF file on TARGA.             29- View TIF file on VGA.",
    "30- View BMP file on TARGA.             31- View BMP file on VGA.",
    "32- View KORV/JFIF/JTIF file on TARGA.  33- View KORV/JFIF/JTIF file on VGA.",
    "34- Compress TGA file.                  35- Decompress to TGA file.",
    "36- Compress PCX file.                  37- Decompress to PCX file.",
    "38- Compress GIF file.                  39- Decompress to GIF file.",
    "40- Compress TIF file.                  41- Decompress to TIF file.",
    "42- Compress BMP file.                  43- Decompress to BMP file.",
    "44- Compress TARGA screen.              45- Get information on a file.",
    "46- Convert a file.                     47- Get VGA/SuperVGA information.",
    "48- Set VGA/SuperVGA Resolution.        49- Set VGA/SuperVGA memory size.",
    "50- Change BitMap brightness.           51- Capture VGA to BitMap.",
};

TEST(MenuProcess, TheFirstScreenIsTheMenuAndItem100Exits) {
  ScratchDir dir;
  const MenuRun run = run_menu(dir, kMenuExit);
  EXPECT_EQ(run.status, 0) << run.errors;
  // The session gives at least the frame of the first key wait and the one taken at exit.
  ASSERT_GE(run.screens.size(), 2u);
  const MenuRun::Screen& first = run.screens.front();
  // The prompt's 37 characters take columns 0 to 36 of row 24 and two blanks follow, so the cursor
  // waits in column 39.
  EXPECT_EQ(first.head, "mode 03h page 0 cursor 39,24");
  ASSERT_EQ(first.rows.size(), 25u);
  for (size_t row = 0; row < kMenuRows.size(); ++row) EXPECT_EQ(first.row(row), kMenuRows[row]) << row;
  EXPECT_EQ(first.row(24), "Enter your selection, or 100 to exit:");
  // The last frame, at exit: the text scrolled up by its line feeds.
  const MenuRun::Screen& last = run.screens.back();
  ASSERT_EQ(last.rows.size(), 25u);
  EXPECT_EQ(last.row(21), "EXIT DEMO");
  EXPECT_EQ(last.row(24), "");
  EXPECT_EQ(run.bells(), 0u);
  // Standard output is a pipe: the last screen's rows up to the cursor's stay there, as on DOS.
  std::string stays;
  // Four rows have scrolled off the top. Menu rows 4 to 23 now stand in rows 0 to 19, row 20 is
  // blank, EXIT DEMO is in row 21, and its three line feeds leave the cursor in row 24. The
  // expected output below spells out the same rows.
  for (size_t row = 4; row < kMenuRows.size(); ++row) stays += std::string(kMenuRows[row]) + "\n";
  EXPECT_EQ(run.output, stays + "\nEXIT DEMO\n\n\n");
}

// A selection cut to 16 bits would end the session at 65636 and ask for a file name at 65537, and
// neither would show the message looked for here.
TEST(MenuProcess, WrongSelectionsRingTheBell) {
  ScratchDir dir;
  // 65636 and 65537 were 100 and 1 in 16 bits; a fifth character ends the answer.
  for (const std::string answer :
       {"0{Enter}", "52{Enter}", "98{Enter}", "101{Enter}", "-5{Enter}", "{Enter}", "abc{Enter}", "65636", "65537"}) {
    SCOPED_TRACE(answer);
    const MenuRun run = run_menu(dir, answer + kMenuNextKey + kMenuExit);
    EXPECT_EQ(run.status, 0) << run.errors;
    const MenuRun::Screen* message = run.screen_with("Wrong selection!");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->row(24), "Wrong selection!  Press any key to continue.");
    EXPECT_EQ(run.bells(), 1u);
    // The menu is back for the next choice.
    ASSERT_GE(run.screens.size(), 2u);
    // The last frame is the exit, so the one before it belongs to the final selection, where the
    // typed 100 already stands behind the prompt and its two blanks.
    EXPECT_EQ(run.screens[run.screens.size() - 2].row(24), "Enter your selection, or 100 to exit:  100");
  }
}

struct Guard {
  int item;
  // The text is first searched for and then compared with the whole of row 24, so it must be the
  // complete message.
  const char* text;
};

TEST(MenuProcess, ImageItemsRefuseToRunWithoutAnImage) {
  const char* no_image = "Error: No image in the BitMap allocated. Press any key to continue.";
  // The wording is not uniform: item 13 speaks of storage, and items 18 and 19 leave out a "the"
  // that the others have.
  const Guard guards[] = {
      {2, no_image},
      {4, no_image},
      {6, no_image},
      {8, no_image},
      {10, no_image},
      {12, no_image},
      {13, "Error: No storage has been allocated for a BitMap. Press any key to continue."},
      {14, no_image},
      {15, no_image},
      {16, no_image},
      {17, no_image},
      {18, "Error: No image in BitMap allocated. Press any key to continue."},
      {19, "Error: No image in BitMap allocated. Press any key to continue."},
      {21, no_image},
      {50, no_image},
  };
  // One directory serves all the runs, since run_menu gives each its own frame directory.
  ScratchDir dir;
  for (const Guard& g : guards) {
    SCOPED_TRACE(g.item);
    // No question comes before the guard: the next key already ends the wait.
    const MenuRun run = run_menu(dir, menu_answers({std::to_string(g.item)}) + kMenuNextKey + kMenuExit);
    EXPECT_EQ(run.status, 0) << run.errors;
    const MenuRun::Screen* message = run.screen_with(g.text);
    ASSERT_NE(message, nullptr);
    // Equality with the whole row also shows that no question was printed in front of the message.
    EXPECT_EQ(message->row(24), g.text);
    EXPECT_EQ(run.bells(), 1u);
  }
}

// The key script stops after the file name, so the program finds no key at the wait that follows
// the load. It must then clean up on a way out other than item 100.
TEST(MenuProcess, KeysRunningOutAfterALoadLeaveNoTemporaryFile) {
  ScratchDir dir;
  ASSERT_TRUE(peers::write_ppm(dir.file("src.ppm"), peers::test_picture(64, 48)));
  ASSERT_TRUE(peers::run("cd '" + dir.path().string() + "' && ppmtotga -rgb src.ppm > pic.tga"));
  // A directory of its own keeps the frames, the error text and the pictures out of the final
  // check for emptiness.
  std::filesystem::create_directory(dir.path() / "tmp");
  // Without EMS and XMS the image can only be stored in a temporary file.
  const MenuRun run = run_menu(dir, menu_answers({"1", "pic.tga"}),
                               "TMP=" + (dir.path() / "tmp").string() + " IMGPC_EMS_KB=0 IMGPC_XMS_KB=0");
  EXPECT_EQ(run.status, 120);
  EXPECT_NE(run.errors.find("keyboard input has ended"), std::string::npos) << run.errors;
  // This proves that the load was completed. Without it, an empty directory could also mean that
  // no image was ever stored.
  EXPECT_TRUE(run.shows("pic.tga loaded to the BitMap. Press any key to continue."));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "tmp"));
}

}  // namespace
