// Temporary storage files: named KV<counter> in the TMP directory when it is
// usable, else in the current directory; created exclusively with mode 0600,
// and every one still present removed at exit and on SIGINT, SIGTERM or SIGHUP.
#pragma once
#include <string>

namespace platform {

// A new file open for reading and writing, or -1; name_out gets its path.
int temp_file_create(std::string& name_out);
// Deletes a file made by temp_file_create and forgets it.
bool temp_file_delete(const std::string& name);
// Removes every temporary file still present (also run at exit and on signals).
void temp_files_remove_all();

}  // namespace platform
