/*
 * Applies one option at a time to pack_options, which every file of the run then shares. The word
 * table is searched first, and text that matches no word is read as a quality number. An option
 * overwrites just the fields it names, so options add up and order matters: K2JFIF then 40 gives
 * format 5 at quality 40, while 40 then K2JFIF ends at quality 5.
 */
#include "programs/utilities/pack_options.h"

#include <array>
#include <optional>
#include <string_view>

#include "core/decimal_text.h"
#include "programs/utilities/batch.h"

PackOptions pack_options = kPackDefaults;

namespace {

// An empty field leaves that setting as it was; 0 is a real value and is stored.
struct OptionWord {
  std::string_view word;
  std::optional<int16_t> compress_format;
  std::optional<int16_t> qfactor;
  std::optional<int16_t> save_palette;
};

constexpr std::nullopt_t kKeep = std::nullopt;

// The first equal word decides. A JFIF or JTIF format sets quality 5.
constexpr std::array<OptionWord, 19> kOptionWords = {{
    {"KP", 0, kKeep, 1},       {"K", 0, kKeep, 0},        {"K2JFIF", 5, 5, kKeep},     {"K1JFIF", 3, 5, kKeep},
    {"JFIF", 1, 5, kKeep},     {"K2JTIF", 6, 5, kKeep},   {"K1JTIF", 4, 5, kKeep},     {"JTIF", 2, 5, kKeep},
    {"PQ1", kKeep, -1, kKeep}, {"PQ2", kKeep, -2, kKeep}, {"QFS", kKeep, -3, kKeep},   {"QMS", kKeep, -4, kKeep},
    {"QS", kKeep, -5, kKeep},  {"SQS", kKeep, -6, kKeep}, {"SQT", kKeep, -7, kKeep},   {"MCQ", kKeep, -8, kKeep},
    {"MC", kKeep, -9, kKeep},  {"SAVE", kKeep, kKeep, 1}, {"NOSAVE", kKeep, kKeep, 0},
}};

}  // namespace

OptionResult pack_parse_option(const std::string& text) {
  for (const OptionWord& w : kOptionWords) {
    if (text != w.word) continue;
    if (w.compress_format) pack_options.compress_format = *w.compress_format;
    if (w.qfactor) pack_options.qfactor = *w.qfactor;
    if (w.save_palette) pack_options.save_palette = *w.save_palette;
    return OPTION_TAKEN;
  }
  int32_t qfactor = decimal_text_value(text);
  // Tested before the narrowing cast and before the store, so a rejected number leaves
  // pack_options unchanged.
  if (qfactor < 1 || qfactor > 255) return OPTION_REJECTED;
  pack_options.qfactor = static_cast<int16_t>(qfactor);
  return OPTION_TAKEN;
}
