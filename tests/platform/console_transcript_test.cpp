/*
 * Checks the plain text that is kept of a text-mode console session and its single write to
 * standard output. Text gets to the screen in two ways: dos_print goes through the console and
 * counts as written, while put_text stores cells straight into video memory and does not. Mode
 * sets, scrolling and overwritten rows then decide when a row's text is taken into the transcript.
 * The transcript lives outside the test, so the screen is reset between cases.
 */
#include "platform/console_transcript.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>

#include "display/console_wait.h"
#include "display/text_console.h"
#include "platform/address_space.h"
#include "platform/console.h"
#include "platform/screen.h"
#include "tests/platform/video_fixture.h"

using namespace platform;

namespace {

class ConsoleTranscript : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    // Has to be set before screen_reset, so that the reset screen is set up under it.
    setenv("IMGPC_SCREEN", "none", 1);
    screen_reset();
  }
  void TearDown() override {
    screen_reset();
    VideoTest::TearDown();
  }
  // A cell is two bytes, the character in the low one and attribute 07 in the high one, hence the
  // step of 2. The cursor stays where it was.
  static void put_text(uint16_t offset, const std::string& text) {
    for (char c : text) {
      address_poke16(0xB800, offset, static_cast<uint16_t>(0x0700 | static_cast<uint8_t>(c)));
      offset = static_cast<uint16_t>(offset + 2);
    }
  }
  // A row is 80 cells of 2 bytes, so row 1 starts at offset 160.
  static void blank_row(int row) { put_text(static_cast<uint16_t>(160 * row), std::string(80, ' ')); }
};

// What stays of what the console wrote: each row it wrote on, once, in the
// order it first wrote there, as the screen showed it when it left.
TEST_F(ConsoleTranscript, EveryRowTheConsoleWroteOnceInOrder) {
  using Steps = std::function<void()>;
  struct Case {
    const char* what;
    Steps steps;
    std::string stays;
  } cases[] = {
      {"nothing written", [] { console_wait_seconds(0); }, ""},
      {"cells alone are not the console's words", [] { put_text(0, "cells"); }, ""},
      {"a line, a prompt left at the cursor", [] { dos_print("Hi there\nEnter: "); }, "Hi there\nEnter:\n"},
      {"line feeds before and after the text, a blank cursor row left out",
       [] { dos_print("\nTitle\n\n"); }, "\nTitle\n\n"},
      {"each screen a mode set clears",
       [] {
         dos_print("\nfirst screen");
         int10(0x0003);
         dos_print("\nsecond screen");
         int10(0x0013);
         int10(0x0003);
       },
       "\nfirst screen\n\nsecond screen\n"},
      {"rows scrolled off the top",
       [] {
         // Thirty lines do not fit in 25 rows, so the first ones have left the screen by the time
         // the text is read.
         for (int i = 1; i <= 30; ++i) dos_print("line %d\n", i);
       },
       [] {
         std::string all;
         for (int i = 1; i <= 30; ++i) all += "line " + std::to_string(i) + "\n";
         return all;
       }()},
      {"a row the program blanked, kept before what follows",
       [] {
         dos_print("one\nAnswer: 42");
         blank_row(1);
         // The carriage return leads back to the start of row 1, so "next" lands on the row whose
         // answer was just blanked; both texts must stay.
         dos_print("\rnext\n");
       },
       "one\nAnswer: 42\nnext\n"},
      {"a row written before a row that goes, goes with it",
       [] {
         dos_print("first\nsecond");
         blank_row(1);
         console_set_cursor(0, 2);
         dos_print("third");
       },
       "first\nsecond\nthird\n"},
      {"blanks and NUL cells inside a row kept, at its end cut; code page 437 as UTF-8",
       [] {
         dos_print("ab  cd   ");
         // Offset 4 is the third cell, so the two blanks between "ab" and "cd" become NULs, which
         // must still come out as spaces.
         put_text(4, std::string("\0\0", 2));
         dos_print("\n\xC9\xCD\xBB \xB0\xDB \xE0\xE1\n");
       },
       "ab  cd\n\u2554\u2550\u2557 \u2591\u2588 \u03b1\u00df\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this a case would also find the rows of the cases before it.
    screen_reset();
    int10(0x0003);
    c.steps();
    console_wait_seconds(0);
    EXPECT_EQ(console_transcript_text(), c.stays);
  }
}

// A menu drawn once and put back by copying its cells after every picture
// comes once; the answers typed after it follow it.
TEST_F(ConsoleTranscript, AScreenPutBackFromItsCellsIsNotWrittenAgain) {
  int10(0x0003);
  dos_print("1- Load\n2- Save\nChoice: ");
  std::array<uint16_t, 80 * 25> menu{};
  uint16_t column = 0, row = 0;
  // The cursor is saved too, at column 8 of row 2, just after "Choice: ", so that a restore puts
  // the next answer there.
  console_save_rect(0, 0, 79, 24, menu.data(), &column, &row);
  for (const char* answer : {"1", "2", "3"}) {
    console_restore_rect(0, 0, 79, 24, menu.data(), static_cast<int16_t>(column), static_cast<int16_t>(row));
    dos_print("%s", answer);
    int10(0x0013);  // a picture
    int10(0x0003);
  }
  console_restore_rect(0, 0, 79, 24, menu.data(), static_cast<int16_t>(column), static_cast<int16_t>(row));
  dos_print("100\nBye\n");
  // The first two rows come back unchanged and are listed once; the choice row has new text each
  // time and is listed again.
  EXPECT_EQ(console_transcript_text(),
            "1- Load\n2- Save\nChoice: 1\nChoice: 2\nChoice: 3\nChoice: 100\nBye\n");
}

// The text is written once, past the C library's buffer, however often the
// end comes (exit after a signal's clean-up, say).
TEST_F(ConsoleTranscript, WrittenToStandardOutputOnce) {
  int10(0x0003);
  dos_print("Kept\n");
  int10(0x0013);
  int10(0x0003);
  dos_print("Last words");
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  // Text still in the buffer would otherwise end up in the pipe at the next flush.
  std::fflush(stdout);
  int saved = dup(STDOUT_FILENO);
  dup2(pipe_ends[1], STDOUT_FILENO);
  console_transcript_write();
  console_transcript_write();
  // Standard output is itself a write end of the pipe until this line. Both it and pipe_ends[1]
  // must be closed before the read loop, which would otherwise never see the end of the data.
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(pipe_ends[1]);
  std::string written;
  char buffer[256];
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) written.append(buffer, static_cast<size_t>(n));
  close(pipe_ends[0]);
  EXPECT_EQ(written, "Kept\nLast words\n");
}

}  // namespace
