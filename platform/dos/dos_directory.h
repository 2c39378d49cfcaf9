// DOS directory search of the stand-in PC (functions 1Ah, 2Fh, 4Eh, 4Fh) over
// host directories. Wildcards match the real (long) names, case-insensitively.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr int DOS_FILE_NOT_FOUND = 2;
inline constexpr int DOS_PATH_NOT_FOUND = 3;
inline constexpr int DOS_NO_MORE_FILES = 18;

// The disk transfer area of a search. DOS keeps its search state in it, and
// so does the stand-in: the names that matched, taken and sorted at find
// first, so files created while a program runs are never visited.
struct DosFindRecord {
  std::vector<std::string> matches;
  size_t next = 0;
  std::string name;  // the name the last successful call found
};

void dos_set_dta(DosFindRecord* record);  // 1Ah
DosFindRecord* dos_get_dta();             // 2Fh

// 4Eh with attribute 0: regular files only, no directories, no hidden (dot)
// files. 0 with the first name in the DTA; 3 when the pattern's directory
// does not exist, 2 when no file in it matches.
int dos_find_first(const std::string& pattern);
// 4Fh: 0 with the next name in the DTA; 18 when no name is left.
int dos_find_next();

// "*" matches any run of characters and "?" one; "*.*" matches every name
// and a trailing "." only names without a dot. Letters match in any case.
bool dos_wildcard_match(std::string_view pattern, std::string_view name);

// Whether two DOS paths name one existing file.
bool dos_same_file(const std::string& a, const std::string& b);

void dos_directory_reset();  // tests: the default DTA, empty, is current

}  // namespace platform
