/*
 * Searches a host directory for names that match a DOS pattern and hands them out one at a time.
 * dos_find_first collects and sorts the whole list in the current transfer record, then takes its
 * first name through dos_find_next, which moves the record's index on. Both work on whichever
 * record is current, so a caller that switches records between calls switches searches too.
 */
#include "platform/dos/dos_directory.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/dos/dos_files.h"

namespace platform {
namespace {

struct DirectoryState {
  DosFindRecord default_record;  // DOS's own DTA, used until a program sets one
  DosFindRecord* current = &default_record;
};

DirectoryState& state() {
  static DirectoryState s;
  return s;
}

char fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Plain wildcard match: "*" any run, "?" exactly one character.
bool glob_match(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0;
  // On a mismatch the last "*" takes one more character and matching resumes after it. "*AB"
  // against "AAB": the "*" first takes nothing, "B" fails on the second "A", the "*" then takes
  // the first "A" and the rest matches.
  size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool is_regular_file(const std::string& path) {
  struct stat st;
  // stat follows links, so a link to a regular file counts as one.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// Only the pointer is kept, so the record must outlive its use as the current one.
void dos_set_dta(DosFindRecord* record) { state().current = record; }

DosFindRecord* dos_get_dta() { return state().current; }

bool dos_wildcard_match(std::string_view pattern, std::string_view name) {
  // "*." finds README but not README.TXT. The pattern ".." is left to the plain match.
  if (pattern.size() > 1 && pattern.back() == '.' && pattern[pattern.size() - 2] != '.') {
    return name.find('.') == std::string_view::npos && glob_match(pattern.substr(0, pattern.size() - 1), name);
  }
  // "*.*" is cut to "*" here, so it passes names with no dot as well.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      glob_match(pattern.substr(0, pattern.size() - 2), name)) {
    return true;  // "NAME.*" also finds NAME without an extension
  }
  return glob_match(pattern, name);
}

int dos_find_first(const std::string& pattern) {
  DosFindRecord& record = *state().current;
  record.matches.clear();
  record.next = 0;
  // The colon also ends the directory part: "C:*.TXT" splits into "C:" and "*.TXT", and "C:"
  // becomes the host's current directory.
  size_t cut = pattern.find_last_of("\\/:");
  std::string directory = cut == std::string::npos ? "" : pattern.substr(0, cut + 1);
  std::string name_pattern = pattern.substr(directory.size());
  std::string host = dos_host_path(directory);
  DIR* d = opendir(host.c_str());
  if (d == nullptr) return DOS_PATH_NOT_FOUND;
  std::string host_prefix = host.back() == '/' ? host : host + "/";
  while (dirent* e = readdir(d)) {
    std::string_view name = e->d_name;
    if (name.empty() || name.front() == '.' || !dos_wildcard_match(name_pattern, name)) continue;
    if (is_regular_file(host_prefix + e->d_name)) record.matches.emplace_back(name);
  }
  closedir(d);
  if (record.matches.empty()) return DOS_FILE_NOT_FOUND;
  // readdir promises no order. The sort compares bytes, so "B" comes before "a".
  std::sort(record.matches.begin(), record.matches.end());
  return dos_find_next();
}

int dos_find_next() {
  DosFindRecord& record = *state().current;
  // At the end the record's name keeps the last one found.
  if (record.next >= record.matches.size()) return DOS_NO_MORE_FILES;
  record.name = record.matches[record.next++];
  return 0;
}

bool dos_same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  // Device and inode together identify a file, so two links to one file compare equal; a path that
  // stat cannot reach gives false.
  return stat(dos_host_path(a).c_str(), &sa) == 0 && stat(dos_host_path(b).c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void dos_directory_reset() {
  DirectoryState& s = state();
  s.default_record = DosFindRecord{};
  s.current = &s.default_record;
}

}  // namespace platform
