/*
 * Runs shell commands through a pipe, collecting output until end of file before taking the exit
 * status; run_program builds its command line for run_process.
 */
#include "tests/support/process_run.h"

#include <sys/wait.h>

#include <cstdio>

std::string shell_quoted(const std::string& text) {
  std::string out = "'";
  // Single quotes allow no escapes, so a quote closes the word, adds an escaped quote and reopens
  // it.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

ProcessRun run_process(const std::string& command) {
  ProcessRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  const int wait_status = pclose(pipe);
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  return run;
}

ProcessRun run_program(const std::filesystem::path& dir, const std::string& program, const std::string& arguments) {
  return run_process("cd " + shell_quoted(dir.string()) + " && IMGPC_CLOCK=virtual " + shell_quoted(program) + " " +
                     arguments + " </dev/null 2>&1");
}
