/*
 * Copies each utility's default struct over its live options, so no parsed value carries over.
 */
#include "programs/utilities/utilities_reset.h"

#include "programs/utilities/pack_options.h"
#include "programs/utilities/unpack_options.h"
#include "programs/utilities/view_options.h"

void utilities_reset() {
  unpack_options = kUnpackDefaults;
  pack_options = kPackDefaults;
  viewer_options = kViewerDefaults;
}
