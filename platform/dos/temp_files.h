// Temporary storage files: named KV<counter> in the TMP directory when it is
// usable, else in the current directory; created exclusively with mode 0600,
// and every one still present removed at exit and on SIGINT, SIGTERM or SIGHUP
// (after SIGKILL they stay).
// New files beside a target share that clean-up until they are put in place.
#pragma once
#include <string>

namespace platform {

// A new file open for reading and writing, or -1; name_out gets its path.
int temp_file_create(std::string& name_out);
// Deletes a file made here and forgets it.
bool temp_file_delete(const std::string& name);
// A new file in the target's directory under a hidden name made from it and
// this process's id (pending_names.h), created exclusively with the access
// bits in mode (less the umask) and held while open; what killed runs left of
// that target goes first. -1 when none can be made.
int temp_file_create_beside(const std::string& target, unsigned mode, std::string& name_out);
// Renames a file made by temp_file_create_beside onto target and forgets it.
bool temp_file_rename(const std::string& name, const std::string& target);
// Removes every temporary file still present (also run at exit and on signals).
void temp_files_remove_all();

}  // namespace platform
