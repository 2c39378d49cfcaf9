// File input and output: one open wrapper, DOS reads and writes split at
// 32768 bytes, the program-wide sequential read buffer and the Esc poll.
#pragma once
#include <cstdint>
#include <string>

#include "core/errors.h"

// Open combinations used throughout the system; every file is binary.
enum FileOpenFlags {
  FILE_READ_ONLY = 0,
  FILE_CREATE_WRITE = 1,       // create or truncate, write only
  FILE_CREATE_READ_WRITE = 2,  // create or truncate, read and write
};
enum FilePermission { FILE_PERM_READ = 1, FILE_PERM_WRITE = 2, FILE_PERM_READ_WRITE = 3 };

enum FileSeekOrigin { FILE_SEEK_START = 0, FILE_SEEK_CURRENT = 1, FILE_SEEK_END = 2 };

struct ReadBuffer {
  uint8_t* data;
  uint16_t capacity;  // 0: no buffer held
  uint16_t position;  // next byte to hand out
  uint16_t filled;    // valid bytes from the last refill
  uint8_t run_byte;   // PCX run decoder state
  uint16_t run_left;
};

extern ReadBuffer file_read_buffer;
extern int16_t codec_esc_abort;

// DOS handle above 0, or -1.
[[nodiscard]] int file_open(const std::string& path, int flags, int permission);
// The file a write produces, at the path the caller names (flags and
// permission as for file_open): written beside the target, which it replaces
// only at file_commit. Closing it before that removes what was written and
// leaves the target as it was, so a failed write costs no file.
[[nodiscard]] int file_open_output(const std::string& path, int flags, int permission);
// Puts an output in place after its last write; the handle stays open.
[[nodiscard]] bool file_commit(int handle);
// result, or ERR_WRITE when result is ERR_OK and the output cannot be put in place.
ErrorCode file_commit_result(int handle, ErrorCode result);

[[nodiscard]] uint16_t file_read(int handle, void* buffer, uint16_t count);
[[nodiscard]] uint16_t file_read_dos(int handle, void* buffer, uint16_t count);
[[nodiscard]] uint16_t file_write(int handle, const void* buffer, uint16_t count);
[[nodiscard]] uint16_t file_write_dos(int handle, const void* buffer, uint16_t count);

// DOS function 42h: the new position from the start, or -1.
[[nodiscard]] int32_t file_seek(int handle, int32_t offset, int origin);
// Moves to a position worked out from a file's own offsets: true only when it
// lies in the 32-bit range and the seek got there.
[[nodiscard]] bool file_seek_to(int handle, int64_t position);
void file_close(int handle);
bool file_delete(const std::string& path);
[[nodiscard]] int32_t file_length(int handle);  // -1 on failure

bool file_buffer_begin();
bool file_buffer_end();
// Delivers the whole count unless the file ends first.
[[nodiscard]] uint16_t file_read_buffered(int handle, void* destination, uint16_t count);

int abort_enable(int on);
bool abort_check();

void file_io_reset();  // tests: no buffer held, Esc poll off
