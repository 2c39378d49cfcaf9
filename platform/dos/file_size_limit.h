// What a file-size limit (ulimit -f) does to a program.
#pragma once

namespace platform {

// The write that would pass the limit fails, as on a full disk, instead of
// SIGXFSZ ending the program with its files half written. For program start.
void file_size_limit_fails_writes();

}  // namespace platform
