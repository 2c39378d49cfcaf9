#include "programs/menu/menu_input.h"

#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"
#include "display/console/text_console.h"
#include "platform/bus/address_space.h"
#include "platform/screen/keyboard.h"
#include "programs/menu/menu_screen.h"
#include "tests/platform/video/video_fixture.h"

namespace {

struct QfactorCase {
  const char* text;
  int16_t expected;
};

TEST(MenuParseQfactor, PresetsNumbersAndEverythingElse) {
  const QfactorCase cases[] = {
      {"PQ1", -1},
      {"PQ2", -2},
      {"QFS", -3},
      {"QMS", -4},
      {"QS", -5},
      {"SQS", -6},
      {"SQT", -7},
      {"MCQ", -8},
      {"MC", -9},
      {"30", 30},
      {"30X", 30},
      {"1", 1},
      {"255", 255},
      {"0", ERR_QFACTOR},
      {"256", ERR_QFACTOR},
      {"-3", ERR_QFACTOR},
      {"", ERR_QFACTOR},
      {"qs", ERR_QFACTOR},  // the callers upper-case first
      {"QS ", ERR_QFACTOR},
      {"PQ", ERR_QFACTOR},
      // 65566 and 2^32 + 30 are 30 in 16 or 32 wrapping bits.
      {"65566", ERR_QFACTOR},
      {"4294967326", ERR_QFACTOR},
  };
  for (const QfactorCase& c : cases) EXPECT_EQ(menu_parse_qfactor(c.text), c.expected) << '"' << c.text << '"';
}

class MenuInput : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    console_set_video_mode(3, 0);
    menu_draw();
  }
  void TearDown() override {
    platform::keyboard_reset();
    VideoTest::TearDown();
  }
  // The input line after an answer: blank cells of attribute 0Fh, the cursor at its start.
  static void expect_blank_input_line() {
    for (uint16_t column = 0; column < 80; ++column)
      ASSERT_EQ(platform::address_peek16(0xB800, static_cast<uint16_t>(2 * (24 * 80 + column))), 0x0F00) << column;
    uint16_t column = 99, row = 99;
    console_get_cursor(&column, &row);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 24);
  }
};

struct NumberCase {
  const char* keys;
  int32_t expected;
  const char* left;  // keys the answer did not take
};

TEST_F(MenuInput, NumbersAreTypedWithBackspaceAndEndAtFiveCharacters) {
  const NumberCase cases[] = {
      {"12{Backspace}5{Enter}", 15, ""},
      {"{Backspace}{Backspace}7{Enter}", 7, ""},
      {"123456", 12345, "6"},  // the fifth character ends the answer
      {"{Enter}", 0, ""},
      {"{Space}4{Tab}2{Esc}{Enter}", 42, ""},  // blanks and controls are not stored
      {"-5{Enter}", -5, ""},
      {"x7{Enter}", 0, ""},
      {"65636{Enter}", 65636, "{Enter}"},  // not 100 in 16 bits
      {"{Up}{F1}{Del}3{Enter}", 3, ""},    // an extended key types nothing
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.keys);
    platform::keyboard_set_script(std::string(c.keys) + "{Home}");
    EXPECT_EQ(menu_read_number(), c.expected);
    expect_blank_input_line();
    const auto left = platform::parse_key_script(std::string(c.left) + "{Home}");
    for (char16_t key : *left) EXPECT_EQ(platform::bios_key_read(), key);
  }
}

TEST_F(MenuInput, TextsHoldUpTo128CharactersAndNoScanCodes) {
  platform::keyboard_set_script("{Up}pic{Left}{Down}.tga{F10}{Enter}");
  EXPECT_EQ(menu_read_string(), "pic.tga");  // without the H, K, P and D of the scan codes
  expect_blank_input_line();

  const std::string long_name = std::string(127, 'n') + "x";
  platform::keyboard_set_script(long_name + "yz{Enter}");
  EXPECT_EQ(menu_read_string(), long_name);
  EXPECT_EQ(menu_read_string(), "yz");
}

}  // namespace
