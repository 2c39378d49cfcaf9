#include "programs/utilities/unpack_front_door.h"

#include "core/errors.h"

// The codec's decompress-to-file front doors are not in the build yet; until
// they are, every file is refused as unsupported and nothing is written.
int unpack_call_front_door(const std::string& /*source_path*/, const std::string& /*target_name*/,
                           int16_t /*output_type*/) {
  return ERR_UNSUPPORTED;
}
