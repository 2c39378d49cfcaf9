// Commands run under the shell for the tests that judge a program from
// outside: its exit status and what it printed.
#pragma once
#include <filesystem>
#include <string>

struct ProcessRun {
  int status = -1;  // the exit status; -1 when the command did not exit
  std::string output;
};

// text as one shell word, whatever it holds.
std::string shell_quoted(const std::string& text);
// Runs a command line as it stands and reads all it writes to standard output.
ProcessRun run_process(const std::string& command);
// Runs program in dir with no keyboard and the virtual clock, standard error
// joined to the output; arguments as the shell splits them.
ProcessRun run_program(const std::filesystem::path& dir, const std::string& program, const std::string& arguments);
