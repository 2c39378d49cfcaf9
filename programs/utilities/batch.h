// The frame the command-line utilities share: argument words, the names
// built from wildcard patterns, and the batch loop over a source pattern.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "programs/utilities/option_result.h"

// Letters a to z become A to Z; nothing else changes.
std::string batch_upper_case(std::string text);

// An option starts with "/". An argument that starts with "/" and holds a
// second "/" is a host path (an absolute pattern), not an option.
bool batch_is_option(const std::string& argument);

// The pattern's directory part: up to and including its last "\", "/" or ":";
// empty when it has none.
std::string batch_dir_prefix(const std::string& pattern);

bool batch_has_star(const std::string& text);

// The target name for one found file from a target pattern. The pattern's
// directory part is kept as written; in its last component "?" takes the found
// name's character at the same place and "*" the rest of the found name's
// part, base and extension each on its own.
std::string batch_make_target_name(const std::string& found_name, const std::string& target_pattern);

// Hands every option from arguments[first] on, upper-cased and without its
// "/", to parse; other arguments are skipped. Returns the first option that
// parse rejects, upper-cased with its "/"; nothing when all were taken.
std::optional<std::string> batch_parse_options(const std::vector<std::string>& arguments, size_t first,
                                               const std::function<OptionResult(const std::string&)>& parse);

// The source and target names of a command line, upper-cased; nothing (after
// the usual error line) when either of the two is an option.
struct BatchNames {
  std::string source, target;
  bool pattern_target;  // both hold a "*": the target builds one name per file
};
std::optional<BatchNames> batch_take_names(const std::vector<std::string>& arguments);
// The target of one found file: built from the pattern, or the one name given.
std::string batch_target_for(const BatchNames& names, const std::string& found_name);

// The program's work for one found file: its path (the pattern's directory
// part and the found name) and the found name.
using BatchFileStep = std::function<void(const std::string& path, const std::string& found_name)>;

// Runs step for every file that matches pattern, in name order. Returns the
// exit status: 18 after a complete run; when nothing matches, the find-first
// code (2, or 3 for a missing directory) after the program's no-match line.
int batch_run(const std::string& pattern, const char* program_name, const BatchFileStep& step);

// The usage's last line: no names at all, or no target.
void batch_print_missing_names(bool no_argument);
// The program's line, and a bell, for a found file it cannot open.
void batch_report_unopened(const char* program_name, const std::string& found_name);
// A source is never written over, whatever name the target takes: a target
// that is the source's own file is refused with ERR_CREATE_OUTPUT and work
// does not run.
ErrorCode batch_unless_same_file(const std::string& source, const std::string& target,
                                 const std::function<ErrorCode()>& work);
