/*
 * Runs a utility's work over the files that match a source pattern and builds the name of each
 * target. A program takes its two names with batch_take_names, passes the remaining arguments to
 * batch_parse_options, and then calls batch_run, whose step asks batch_target_for where the result
 * goes. Searches go through the process-wide DTA, which is borrowed for one call at a time. Names
 * are handled as plain bytes, with "\", "/" and ":" ending a directory part.
 */
#include "programs/utilities/batch.h"

#include <algorithm>
#include <string_view>

#include "platform/screen/console.h"
#include "platform/dos/dos_directory.h"

namespace {

// Both views point into the string that was split, so that string must outlive them.
struct NameParts {
  std::string_view base;
  std::string_view extension;
};

// Splits at the extension dot: the last "." with no "." on either side.
NameParts split_extension(std::string_view name) {
  // "A.B.C" splits into "A.B" and "C", while "A..B" has no dot standing alone and stays whole as
  // the base. The loop tests i before lowering it, so an empty name ends at once without wrapping
  // below zero.
  for (size_t i = name.size(); i-- > 0;) {
    if (name[i] != '.') continue;
    bool dot_before = i > 0 && name[i - 1] == '.';
    bool dot_after = i + 1 < name.size() && name[i + 1] == '.';
    if (!dot_before && !dot_after) return {name.substr(0, i), name.substr(i + 1)};
  }
  return {name, {}};
}

// One part (base or extension) of a target name. "?" takes the source's
// character at its own position, "*" the source from the count of "?" seen so
// far and ends the part; both add nothing at or past the source's end.
void append_target_part(std::string& out, std::string_view pattern, std::string_view source) {
  size_t questions = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '?') {
      if (i < source.size()) out += source[i];
      ++questions;
    } else if (pattern[i] == '*') {
      if (questions < source.size()) out += source.substr(questions);
      return;
    } else {
      out += pattern[i];
    }
  }
}

// Points the DTA at the frame's record for one search call, then restores it.
template <typename Call>
int search_with_record(platform::DosFindRecord& record, Call call) {
  // The step may run searches of its own between two calls. Keeping this search's state in its own
  // record, and giving the previous DTA back each time, stops the two from disturbing each other.
  platform::DosFindRecord* previous = platform::dos_get_dta();
  platform::dos_set_dta(&record);
  int code = call();
  platform::dos_set_dta(previous);
  return code;
}

}  // namespace

std::string batch_upper_case(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool batch_is_option(const std::string& argument) {
  return !argument.empty() && argument.front() == '/' && argument.find('/', 1) == std::string::npos;
}

std::string batch_dir_prefix(const std::string& pattern) {
  size_t cut = pattern.find_last_of("\\/:");
  return cut == std::string::npos ? std::string() : pattern.substr(0, cut + 1);
}

bool batch_has_star(const std::string& text) { return text.find('*') != std::string::npos; }

std::string batch_make_target_name(const std::string& found_name, const std::string& target_pattern) {
  std::string out = batch_dir_prefix(target_pattern);
  // out holds just the directory part here, so its size is where the last component begins. For
  // "OUT\*.CMP" and the found name "PHOTO.TGA" the result is "OUT\PHOTO.CMP".
  NameParts pattern = split_extension(std::string_view(target_pattern).substr(out.size()));
  NameParts source = split_extension(found_name);
  append_target_part(out, pattern.base, source.base);
  out += '.';
  append_target_part(out, pattern.extension, source.extension);
  // An empty extension leaves the added dot at the end, and it is dropped: "X*" with "A.TGA" gives
  // "XA". The string holds at least that dot, so back() is valid.
  if (out.back() == '.') out.pop_back();
  return out;
}

std::optional<std::string> batch_parse_options(const std::vector<std::string>& arguments, size_t first,
                                               const std::function<int(const std::string&)>& parse) {
  for (size_t i = first; i < arguments.size(); ++i) {
    std::string option = batch_upper_case(arguments[i]);
    // Parsing stops at the first rejected option; those before it have already been handed to
    // parse.
    if (batch_is_option(option) && parse(option.substr(1)) == -2) return option;
  }
  return std::nullopt;
}

int batch_run(const std::string& pattern, const char* program_name, const BatchFileStep& step) {
  const std::string prefix = batch_dir_prefix(pattern);
  platform::DosFindRecord record;
  int code = search_with_record(record, [&] { return platform::dos_find_first(pattern); });
  if (code != 0) {
    platform::dos_print("%s: no such file %s\n", program_name, pattern.c_str());
    return code;
  }
  while (code == 0) {
    // Copied out before the step, since the next search writes into the same record.
    const std::string found_name = record.name;
    step(prefix + found_name, found_name);
    code = search_with_record(record, [] { return platform::dos_find_next(); });
  }
  return code;
}

std::optional<BatchNames> batch_take_names(const std::vector<std::string>& arguments) {
  // Reads two names after the program's own, so the caller must have made sure that there are at
  // least three arguments.
  if (batch_is_option(arguments[1]) || batch_is_option(arguments[2])) {
    platform::dos_print("Error Bad source file %s", arguments[1].c_str());
    return std::nullopt;
  }
  BatchNames names{batch_upper_case(arguments[1]), batch_upper_case(arguments[2]), false};
  // A "?" alone does not count: unless both names hold a "*", batch_target_for returns the target
  // exactly as given.
  names.pattern_target = batch_has_star(names.source) && batch_has_star(names.target);
  return names;
}

std::string batch_target_for(const BatchNames& names, const std::string& found_name) {
  return names.pattern_target ? batch_make_target_name(found_name, names.target) : names.target;
}

void batch_print_missing_names(bool no_argument) {
  platform::dos_print(no_argument ? "ERROR NO <source file> and <target file> specified"
                                  : "ERROR NO <target file> specified");
}

void batch_report_unopened(const char* program_name, const std::string& found_name) {
  platform::dos_print("\n%s: error opening file %s\n", program_name, found_name.c_str());
  platform::dos_console_out('\a');
}

ErrorCode batch_unless_same_file(const std::string& source, const std::string& target,
                                 const std::function<ErrorCode()>& work) {
  return platform::dos_same_file(source, target) ? ERR_CREATE_OUTPUT : work();
}
