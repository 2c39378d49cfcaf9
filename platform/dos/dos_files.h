// DOS file services of the stand-in PC over POSIX files.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

enum class DosOpenMode {
  kReadOnly,         // existing file, read only
  kCreateWrite,      // create or truncate, write only
  kCreateReadWrite,  // create or truncate, read and write
  kReadWrite,        // existing file, read and write
};

enum class DosSeekFrom { kStart = 0, kCurrent = 1, kEnd = 2 };

// A DOS path as a host path: "\" and "/" both separate, a drive prefix is
// dropped, and each component resolves case-insensitively (exact match first).
std::string dos_host_path(const std::string& dos_path);

// Handle above 0, or -1 when the file cannot be opened or created.
// A created file gets the access bits in create_mode.
int dos_open(const std::string& path, DosOpenMode mode, unsigned create_mode = 0644);
// A file that the caller names as the result of a write. It is written as a
// new file beside the target, with the access bits the target would get (an
// existing one's own), and replaces the target only at dos_commit; closing the
// handle before that removes the new file and leaves the target as it was. A
// target that exists and is no regular file (a device) is opened in place.
int dos_create_output(const std::string& path, DosOpenMode mode, unsigned create_mode = 0644);
// Puts an output in place after its last write; the handle stays open. True
// for any other handle; false when the rename fails.
bool dos_commit(int handle);
// Creates a file that must not exist yet, read and write, with the access
// bits in mode (less the umask); -1 when it exists or fails.
int dos_create_new(const std::string& host_path, unsigned mode = 0600);
// Bytes moved, or -1 on a DOS error.
int64_t dos_read(int handle, void* buffer, uint32_t count);
int64_t dos_write(int handle, const void* buffer, uint32_t count);
// The new position from the start, or -1.
int64_t dos_seek(int handle, int64_t offset, DosSeekFrom from);
bool dos_close(int handle);
bool dos_delete(const std::string& path);
// Length of an open file, or -1.
int64_t dos_file_length(int handle);
// A write of 0 bytes: the file ends at the current position.
bool dos_set_length_here(int handle);

}  // namespace platform
