#pragma once
#include <cstddef>

// Size of a BitMap's file-name field: 12 characters and the terminator.
inline constexpr size_t kFileNameField = 13;

// The path's last component (after the last "\", "/" or ":", or from a blank),
// truncated so that it always fits out_size bytes with its terminator.
void file_base_name(const char* path, char* out, size_t out_size = kFileNameField);
