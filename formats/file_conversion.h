// One image file into another of a different format, optionally resized
// on the way.
#pragma once
#include "core/errors.h"

// Loads the source with its format's reader, resizes it when width and
// height are both given, and saves it with the target format's writer at
// bits: ERR_OK, the reader's, resize's or writer's code, or ERR_UNSUPPORTED
// for a format without a reader or writer.
ErrorCode convert_file(const char* source_path, int source_format, const char* target_path, int target_format,
                       int width, int height, int bits);
