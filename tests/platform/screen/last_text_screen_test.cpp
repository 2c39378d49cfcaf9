#include "platform/screen/last_text_screen.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "display/console/console_wait.h"
#include "platform/bus/address_space.h"
#include "platform/screen/console.h"
#include "platform/screen/held_console_text.h"
#include "platform/screen/screen.h"
#include "tests/platform/video/video_fixture.h"

using namespace platform;

namespace {

// An 80 x 25 screen of these rows (NUL cells elsewhere), the cursor at column, row.
TextScreen screen_of(const std::vector<std::string>& rows, uint8_t column, uint8_t row) {
  TextScreen t;
  t.mode = 3;
  t.columns = 80;
  t.rows = 25;
  t.cursor_column = column;
  t.cursor_row = row;
  t.cells.assign(80 * 25, 0x0700);
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      t.cells[r * 80 + c] = static_cast<uint16_t>(0x0700 | static_cast<uint8_t>(rows[r][c]));
  return t;
}

TEST(LastTextScreen, RowsUpToTheCursorsWithTheLineFeedsTheProgramWrote) {
  struct Case {
    const char* what;
    TextScreen screen;
    std::string stays;
  } cases[] = {
      {"blank", screen_of({}, 0, 0), ""},
      {"blank up to the cursor, text below it", screen_of({"", "", "", "below"}, 5, 1), ""},
      {"a line and its line feed", screen_of({"Hi there"}, 0, 1), "Hi there\n"},
      {"blank rows before the text and before a blank cursor's row", screen_of({"", "Title", "", ""}, 0, 4),
       "\nTitle\n\n\n"},
      {"the cursor's row with a prompt, nothing after it", screen_of({"one", "", "Enter: ", "", "", "below"}, 7, 2),
       "one\n\nEnter:\n"},
      {"blanks and NUL cells inside a row kept, at its end cut", screen_of({std::string("ab\0\0cd   \0", 10)}, 0, 1),
       "ab  cd\n"},
      {"code page 437 as UTF-8", screen_of({"\xC9\xCD\xBB \xB0\xDB \xE0\xE1"}, 0, 1),
       "\u2554\u2550\u2557 \u2591\u2588 \u03b1\u00df\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(lasting_text(c.screen), c.stays) << c.what;
}

class LastTextScreenKept : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    setenv("IMGPC_SCREEN", "none", 1);
    screen_reset();
  }
  void TearDown() override {
    screen_reset();
    VideoTest::TearDown();
  }
  static void put_cell(uint16_t offset, char c) { address_poke16(0xB800, offset, static_cast<uint16_t>(0x0700 | c)); }
};

// A graphics mode, or a text screen that a mode set or a program blanked,
// keeps the last one that said anything; what the text buffer held before
// a program set a mode is not kept.
TEST_F(LastTextScreenKept, TheLastTextScreenThatSaidAnything) {
  put_cell(0, 'x');
  console_wait_seconds(0);
  EXPECT_EQ(last_text_screen_kept(), "");
  int10(0x0003);
  dos_print("Hello\n");
  EXPECT_EQ(last_text_screen_kept(), "Hello\n");
  int10(0x0013);
  address_poke(0xA000, 0, 0x0F);
  console_wait_seconds(0);
  EXPECT_EQ(last_text_screen_kept(), "Hello\n");
  int10(0x0003);
  console_wait_seconds(0);
  EXPECT_EQ(last_text_screen_kept(), "Hello\n");
  // Cells written straight into the buffer, then a mode set before any wait.
  put_cell(0, 'B');
  put_cell(2, 'y');
  put_cell(4, 'e');
  int10(0x0013);
  EXPECT_EQ(last_text_screen_kept(), "Bye\n");
}

// What stays is written once, past the C library's buffer, however often
// the end comes (exit after a signal's clean-up, say): the last text screen,
// or the text no screen showed, as it came.
TEST_F(LastTextScreenKept, WrittenToStandardOutputOnce) {
  struct Case {
    const char* what;
    void (*keep)();
    void (*write)();
    std::string stays;
  } cases[] = {
      {"the last text screen",
       [] {
         int10(0x0003);
         dos_print("Last words");
       },
       last_text_screen_write, "Last words\n"},
      {"the text no screen showed",
       [] {
         held_console_text_add("one\n", 4);
         held_console_text_add("two", 3);
       },
       held_console_text_write, "one\ntwo"},
  };
  for (const Case& c : cases) {
    screen_reset();
    c.keep();
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    std::fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    dup2(pipe_ends[1], STDOUT_FILENO);
    c.write();
    c.write();
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(pipe_ends[1]);
    std::string written;
    char buffer[256];
    for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
      written.append(buffer, static_cast<size_t>(n));
    close(pipe_ends[0]);
    EXPECT_EQ(written, c.stays) << c.what;
  }
}

}  // namespace
