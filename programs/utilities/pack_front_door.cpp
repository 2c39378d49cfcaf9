#include "programs/utilities/pack_front_door.h"

#include "core/errors.h"

// The codec's compress-from-file front doors are not in the build yet; until
// they are, every file is refused as unsupported and nothing is written.
int pack_call_front_door(uint8_t /*format*/, const std::string& /*source_path*/,
                         const std::string& /*target_name*/, const PackOptions& /*options*/) {
  return ERR_UNSUPPORTED;
}
