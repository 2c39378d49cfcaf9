// A built program run as a process, as a shell runs it: in a directory, with
// settings before it, no keyboard, and what it prints collected.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

struct Finished {
  int status;  // -1 when the program did not exit by itself
  std::string output;
};

inline std::string shell_quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// settings: NAME=value words, quoted as they are.
inline Finished run_process(const std::string& directory, const std::vector<std::string>& settings,
                            const std::string& program, const std::vector<std::string>& arguments) {
  std::string command = "cd " + shell_quoted(directory) + " && env";
  for (const std::string& s : settings) command += " " + shell_quoted(s);
  command += " " + shell_quoted(program);
  for (const std::string& a : arguments) command += " " + shell_quoted(a);
  command += " </dev/null 2>&1";
  Finished done{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return done;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) done.output.append(buffer, n);
  const int wait_status = pclose(pipe);
  done.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  return done;
}
