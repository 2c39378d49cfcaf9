#include "core/file_name.h"

#include <algorithm>
#include <cstring>

void file_base_name(const char* path, char* out, size_t out_size) {
  if (out_size == 0) return;
  size_t start = std::strlen(path);
  while (start > 0) {
    char c = path[start - 1];
    if (c == '\\' || c == '/' || c == ':') break;
    if (c == ' ') {  // a blank stays as the first character of the name
      --start;
      break;
    }
    --start;
  }
  size_t length = std::min(std::strlen(path + start), out_size - 1);
  std::memcpy(out, path + start, length);
  out[length] = '\0';
}
