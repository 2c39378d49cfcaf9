/*
 * Ignores SIGXFSZ process-wide, so an oversized write returns EFBIG to its caller.
 */
#include "platform/dos/file_size_limit.h"

#include <signal.h>

namespace platform {

void file_size_limit_fails_writes() { signal(SIGXFSZ, SIG_IGN); }

}  // namespace platform
