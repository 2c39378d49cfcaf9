// A process of its own for the temporary-file tests, so that its exit runs
// only its own clean-up:
//   temp_file_child SIGNAL        makes a temporary file in TMP
//   temp_file_child SIGNAL DIR    makes a new file beside DIR/OUT.TGA
// It prints the file's name, then ends by the signal (0: by returning from main).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos/temp_files.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string name;
  const int fd = argc > 2 ? platform::temp_file_create_beside(std::string(argv[2]) + "/OUT.TGA", 0644, name)
                          : platform::temp_file_create(name);
  if (fd < 0) return 3;
  if (std::printf("%s\n", name.c_str()) < 0 || std::fflush(stdout) != 0) return 4;
  if (const int sig = std::atoi(argv[1])) std::raise(sig);
  return 0;
}
