/*
 * Feeds option lists through batch_parse_options with pack_parse_option and compares what they
 * leave in the global pack_options, together with the option that was refused, if one was. Each
 * list starts from reset settings, so an expected outcome shows the defaults wherever an option
 * changed nothing.
 */
#include "programs/utilities/pack_options.h"

#include <gtest/gtest.h>

#include "programs/utilities/batch.h"
#include "programs/utilities/utilities_reset.h"

namespace {

struct Outcome {
  // Empty when the whole list was read, otherwise the text of the option that stopped it.
  std::optional<std::string> rejected;
  int16_t compress_format;
  // Numbers give 1 to 255, quality words -1 to -9, so the sign tells the two apart.
  int16_t qfactor;
  int16_t save_palette;
  bool operator==(const Outcome&) const = default;
};

// Lets a failed EXPECT_EQ print the fields, with "-" for no rejection.
std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << "{" << o.rejected.value_or("-") << " " << o.compress_format << " " << o.qfactor << " " << o.save_palette
             << "}";
}

class PackOptionsTest : public ::testing::Test {
 protected:
  void TearDown() override { utilities_reset(); }
  static Outcome after(std::vector<std::string> options) {
    // Needed on each call, because the loops below call this repeatedly and settings would carry
    // over.
    utilities_reset();
    options.insert(options.begin(), {"IMGPACK", "A", "B"});
    // Reading starts at index 3, past the program name and the two file names.
    auto rejected = batch_parse_options(options, 3, pack_parse_option);
    return {rejected, pack_options.compress_format, pack_options.qfactor, pack_options.save_palette};
  }
};

TEST_F(PackOptionsTest, EveryWord) {
  // The format words for JFIF and JTIF also set qfactor to 5. /K, /PQ1 and /NOSAVE match the
  // defaults, so their rows show just that the words are accepted.
  const std::pair<const char*, Outcome> words[] = {
      {"/KP", {{}, 0, -1, 1}},  {"/K", {{}, 0, -1, 0}},     {"/K2JFIF", {{}, 5, 5, 0}},  {"/K1JFIF", {{}, 3, 5, 0}},
      {"/JFIF", {{}, 1, 5, 0}}, {"/K2JTIF", {{}, 6, 5, 0}}, {"/K1JTIF", {{}, 4, 5, 0}},  {"/JTIF", {{}, 2, 5, 0}},
      {"/PQ1", {{}, 0, -1, 0}}, {"/PQ2", {{}, 0, -2, 0}},   {"/QFS", {{}, 0, -3, 0}},    {"/QMS", {{}, 0, -4, 0}},
      {"/QS", {{}, 0, -5, 0}},  {"/SQS", {{}, 0, -6, 0}},   {"/SQT", {{}, 0, -7, 0}},    {"/MCQ", {{}, 0, -8, 0}},
      {"/MC", {{}, 0, -9, 0}},  {"/SAVE", {{}, 0, -1, 1}},  {"/NOSAVE", {{}, 0, -1, 0}}, {"/jfif", {{}, 1, 5, 0}},
  };
  for (const auto& [option, outcome] : words) EXPECT_EQ(after({option}), outcome) << option;
}

TEST_F(PackOptionsTest, NumbersFromOneTo255) {
  // A sign and trailing text are allowed, so /12X reads as 12. 4294967297 is 2 to the 32nd plus 1
  // and would become 1 if it wrapped.
  const std::pair<const char*, Outcome> numbers[] = {
      {"/1", {{}, 0, 1, 0}},
      {"/255", {{}, 0, 255, 0}},
      {"/30", {{}, 0, 30, 0}},
      {"/+7", {{}, 0, 7, 0}},
      {"/12X", {{}, 0, 12, 0}},
      {"/0", {"/0", 0, -1, 0}},
      {"/256", {"/256", 0, -1, 0}},
      {"/-5", {"/-5", 0, -1, 0}},
      {"/ABC", {"/ABC", 0, -1, 0}},
      {"/", {"/", 0, -1, 0}},
      // Words match whole: a longer text is read as a number.
      {"/KPX", {"/KPX", 0, -1, 0}},
      {"/JFIF2", {"/JFIF2", 0, -1, 0}},
      // Read in 32 bits, so these do not wrap into range.
      {"/65537", {"/65537", 0, -1, 0}},
      {"/4294967297", {"/4294967297", 0, -1, 0}},
      {"/99999999999999999999", {"/99999999999999999999", 0, -1, 0}},
  };
  for (const auto& [option, outcome] : numbers) EXPECT_EQ(after({option}), outcome) << option;
}

TEST_F(PackOptionsTest, LeftToRightLaterOptionsOverride) {
  EXPECT_EQ(after({}), (Outcome{{}, 0, -1, 0}));
  EXPECT_EQ(after({"/JFIF", "/30"}), (Outcome{{}, 1, 30, 0}));
  EXPECT_EQ(after({"/30", "/JFIF"}), (Outcome{{}, 1, 5, 0}));
  EXPECT_EQ(after({"/JFIF", "/QS"}), (Outcome{{}, 1, -5, 0}));
  EXPECT_EQ(after({"/PQ2", "/KP"}), (Outcome{{}, 0, -2, 1}));
  EXPECT_EQ(after({"/K", "/SAVE"}), (Outcome{{}, 0, -1, 1}));
  EXPECT_EQ(after({"/KP", "/NOSAVE"}), (Outcome{{}, 0, -1, 0}));
  // /K puts the format back to 0 but leaves the 5 that /JTIF set in qfactor.
  EXPECT_EQ(after({"/JTIF", "/K"}), (Outcome{{}, 0, 5, 0}));
  // A bare word is no option; the first rejected option stops the reading.
  EXPECT_EQ(after({"JFIF", "/40"}), (Outcome{{}, 0, 40, 0}));
  // What was read before the rejection stays: the palette is 1 from /KP, while /JFIF is not
  // reached and the format remains 0.
  EXPECT_EQ(after({"/KP", "/999", "/JFIF"}), (Outcome{"/999", 0, -1, 1}));
}

}  // namespace
