// The programs' decimal numbers: blanks and a sign in front, digits up to the
// first other character, 32 bits that saturate instead of wrapping.
#include "core/decimal_text.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct Case {
  const char* text;
  int32_t value;
};

TEST(DecimalText, ReadsAsTheProgramsDo) {
  const Case cases[] = {
      {"", 0},
      {"  \t", 0},
      {"x12", 0},
      {"12x", 12},
      {" \t-45", -45},
      {"+7", 7},
      {"- 3", 0},
      {"65537", 65537},
      {"4294967297", INT32_MAX},
      {"-99999999999", -INT32_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(decimal_text_value(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
