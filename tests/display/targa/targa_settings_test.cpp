/*
 * Checks how settings are parsed from the TARGASET and TARGA environment variables, with no driver
 * or board started. Letter cases are parsed over fixed starting values and the whole record is
 * compared, so a letter that disturbs another field fails too. The variables are process-wide, so
 * the tests unset them after use.
 */
#include "display/targa/targa_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace {

using Settings = TargaSettings;

// The driver's starting values.
Settings defaults() { return {-1, 0, 0, 200, 0, 0, 16, 4, 16, 0, 0, 0, 50, 50, 0, 3}; }

Settings read(const char* targaset) {
  setenv("TARGASET", targaset, 1);
  Settings s = targa_read_targaset(defaults());
  unsetenv("TARGASET");
  return s;
}

// Each case: the TARGASET text and the settings it leaves, from the defaults.
TEST(TargaSettings, TargasetLetters) {
  struct Case {
    const char* text;
    Settings want;
  };
  auto with = [](auto change) {
    Settings s = defaults();
    change(s);
    return s;
  };
  // Out-of-range numbers are treated differently by letter: P250 stops at 241 and X-15 at -10,
  // while C101 and T15 leave the starting value.
  const Case cases[] = {
      {"X-15", with([](Settings& s) { s.x_shift = -10; })},
      {"P0", with([](Settings&) {})},
      {"P-5", with([](Settings&) {})},
      {"P250", with([](Settings& s) { s.display_lines = 241; })},
      {"C50", with([](Settings& s) { s.setting_c = 15; })},
      {"C101", with([](Settings&) {})},
      {"NI7", with([](Settings&) {})},  // I clears what N set; 7 is out of range
      {"i3", with([](Settings& s) { s.interlace = 3; })},
      {"L9", with([](Settings& s) { s.l_flag = 1; })},
      {"L1 L", with([](Settings& s) { s.l_flag = 1, s.l_value = 1; })},
      {"T15", with([](Settings&) {})},
      {"t24", with([](Settings& s) { s.depth = 24; })},
      {"P X5", with([](Settings& s) { s.x_shift = 5; })},  // P takes the blank: 0, that is 200
      {"P100 Y-7 H100 S50 O300 A-1", with([](Settings& s) {
         s.display_lines = 100, s.y_shift = -7, s.setting_h = 31, s.setting_s = 3, s.reg5 = 255, s.reg4 = 0;
       })},
      {"g,r;v e", with([](Settings& s) { s.setting_g = 1, s.setting_r = 1, s.setting_bv = 1, s.setting_e = 1; })},
      {"VB", with([](Settings&) {})},
      // Long numbers saturate instead of wrapping to the other sign.
      {"P99999", with([](Settings& s) { s.display_lines = 241; })},
      {"X99999", with([](Settings& s) { s.x_shift = 10; })},
      {"Y-99999", with([](Settings& s) { s.y_shift = -32768; })},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.text), c.want) << c.text;
}

TEST(TargaSettings, EnvNumberReadsInPlaceAndSaturates) {
  struct Case {
    const char* text;
    int value;
    int end;  // characters read
  };
  // A sign without digits still counts as read: "- 5" ends after three characters with value 0.
  // Digits past the limit are consumed too, so the last case ends 30 characters on.
  for (const Case& c :
       {Case{"  -12x", -12, 5}, Case{"--5", 0, 3}, Case{"- 5", 0, 3}, Case{"abc", 0, 0}, Case{" x", 0, 1},
        Case{"99999", 32767, 5}, Case{"-99999", -32768, 6}, Case{"123456789012345678901234567890", 32767, 30}}) {
    const char* end = nullptr;
    EXPECT_EQ(targa_env_number(c.text, &end), c.value) << c.text;
    EXPECT_EQ(end - c.text, c.end) << c.text;
  }
}

// Digits 2, 3 and 4 add 4000h, 2000h and 1000h to segment 8000h; 5 to 8 add 80h, 40h, 20h and 10h
// to base 200h. So 2378 gives E000h and 230h.
TEST(TargaSettings, SwitchDigitsGiveBaseAndSegment) {
  struct Case {
    std::string text;
    uint16_t base, segment;
    bool board_can_be_there;
  };
  // Every digit counts, a repeated one each time; sums past FFFFh stay there.
  const Case cases[] = {
      {"2378", 0x230, 0xE000, true},
      {"37", 0x220, 0xA000, true},
      {"", 0x200, 0x8000, true},
      {"sw 2-3-4-5-6-7-8", 0x2F0, 0xF000, true},
      {"33", 0x200, 0xC000, true},
      {"88", 0x220, 0x8000, true},
      {"4444444", 0x200, 0xF000, true},
      {"8", 0x210, 0x8000, true},
      {"22", 0x200, 0xFFFF, false},
      {"44444444", 0x200, 0xFFFF, false},
      {"5556", 0x3C0, 0x8000, false},
      {"5555", 0x400, 0x8000, false},
      {"22334455667788", 0x3E0, 0xFFFF, false},
      {std::string(1000, '5'), 0xFFFF, 0x8000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    setenv("TARGA", c.text.c_str(), 1);
    uint16_t base = 0, segment = 0;
    EXPECT_TRUE(targa_read_switches(&base, &segment));
    EXPECT_EQ(base, c.base);
    EXPECT_EQ(segment, c.segment);
    // Reading succeeds even for sums outside the board's range, which a separate check refuses:
    // 5556 reads as base 3C0h and fails only here.
    EXPECT_EQ(targa_switches_in_range(base, segment), c.board_can_be_there);
  }
  unsetenv("TARGA");
  // Sums start at 200h and 8000h, so 1 and 2 can only survive if an unset variable leaves both
  // outputs alone.
  uint16_t base = 1, segment = 2;
  EXPECT_FALSE(targa_read_switches(&base, &segment));
  EXPECT_EQ(base, 1);
  EXPECT_EQ(segment, 2);
}

}  // namespace
