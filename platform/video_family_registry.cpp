#include <cstring>

#include "platform/video_family.h"

namespace platform {

// One line a family: `extern const VideoFamily k<Name>Family;` above, `&k<Name>Family,` below.
std::vector<const VideoFamily*> video_families() {
  return {
  };
}

const VideoFamily* video_family_find(const char* name) {
  for (const VideoFamily* f : video_families())
    if (std::strcmp(f->name, name) == 0) return f;
  return nullptr;
}

}  // namespace platform
