/*
 * Lists the adapter families and finds one by name; a family needs both its declaration and its
 * entry in the list to be selectable.
 */
#include <cstring>

#include "platform/video/video_family.h"

namespace platform {

// One line a family: `extern const VideoFamily k<Name>Family;` above, `&k<Name>Family,` below.
extern const VideoFamily kTseng3000Family;
extern const VideoFamily kAtiFamily;
extern const VideoFamily kParadiseFamily;
extern const VideoFamily kVideo7Family;
extern const VideoFamily kTridentFamily;
extern const VideoFamily kTseng4000Family;
extern const VideoFamily kChip7Family;
extern const VideoFamily kChip8Family;
extern const VideoFamily kChipsTechFamily;
extern const VideoFamily kChip10Family;
extern const VideoFamily kEverexFamily;
extern const VideoFamily kGenoaFamily;
extern const VideoFamily kChip13Family;
extern const VideoFamily kOakFamily;
extern const VideoFamily kXgaFamily;
extern const VideoFamily kVesaFamily;
extern const VideoFamily kChip17Family;
extern const VideoFamily kVgaEarlyFamily;

// Builds a new vector on each call, but the pointers lead to global records and stay valid after
// the vector is gone.
std::vector<const VideoFamily*> video_families() {
  return {
      &kTseng3000Family, &kAtiFamily,   &kParadiseFamily,  &kVideo7Family, &kTridentFamily, &kTseng4000Family,
      &kChip7Family,     &kChip8Family, &kChipsTechFamily, &kChip10Family, &kEverexFamily,  &kGenoaFamily,
      &kChip13Family,    &kOakFamily,   &kXgaFamily,       &kVesaFamily,   &kChip17Family,  &kVgaEarlyFamily,
  };
}

// Matches the whole name, case included, and returns the first hit, so a later family with the
// same name would be out of reach. The name must not be null, since strcmp reads it.
const VideoFamily* video_family_find(const char* name) {
  for (const VideoFamily* f : video_families())
    if (std::strcmp(f->name, name) == 0) return f;
  return nullptr;
}

}  // namespace platform
