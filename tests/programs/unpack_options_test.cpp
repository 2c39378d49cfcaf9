/*
 * Checks which output kind IMGUNPACK's option words select, by sending them through the batch
 * parser and reading the shared unpack_options afterwards. Because that state outlives a call, it
 * is reset before each parse and after each test.
 */
#include "programs/utilities/unpack_options.h"

#include <gtest/gtest.h>

#include "programs/utilities/batch.h"
#include "programs/utilities/utilities_reset.h"

namespace {

class UnpackOptionsTest : public ::testing::Test {
 protected:
  void TearDown() override { utilities_reset(); }
  // output_type after the options, given as on the command line.
  static int16_t after(std::vector<std::string> options) {
    utilities_reset();
    // Parsing starts at index 3, after the program and two file names.
    options.insert(options.begin(), {"IMGUNPACK", "A", "B"});
    EXPECT_EQ(batch_parse_options(options, 3, unpack_parse_option), std::nullopt);
    return unpack_options.output_type;
  }
};

TEST_F(UnpackOptionsTest, EveryWordAndItsOutputKind) {
  // A word matches by its beginning and in either case: /TGA8X counts as /TGA8, but /TGA1 is too
  // short for /TGA16.
  const std::pair<const char*, int16_t> words[] = {
      {"/TGA8", 0}, {"/TGA16", 1},  {"/TGA24", 2}, {"/TGA32", 3},  {"/TIF8", 7}, {"/TIF24", 8},
      {"/BMP8", 5}, {"/BMP24", 24}, {"/PM8", 108}, {"/PM24", 124}, {"/PCX", 9},  {"/GIF", 10},
      {"/tif8", 7}, {"/TGA8X", 0},  {"/PCX2", 9},  {"/GIFS", 10},
  };
  for (const auto& [option, type] : words) EXPECT_EQ(after({option}), type) << option;
}

TEST_F(UnpackOptionsTest, UnknownTextsChangeNothingAndTheLastWordWins) {
  EXPECT_EQ(after({}), 2);
  for (const char* unknown : {"/XYZ", "/TGA", "/TGA1", "/", "/12", "TIF8", "/KP"})
    EXPECT_EQ(after({unknown}), 2) << unknown;
  EXPECT_EQ(after({"/TIF8", "/GIF"}), 10);
  EXPECT_EQ(after({"/PM24", "/XYZ"}), 124);
  EXPECT_EQ(unpack_parse_option("NOTHING"), OPTION_TAKEN);
}

}  // namespace
