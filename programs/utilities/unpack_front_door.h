// IMGUNPACK's call of the decompress-to-file front door for a run's output kind.
#pragma once
#include <cstdint>
#include <string>

#include "core/errors.h"

// ERR_OK, or the front door's negative result code.
ErrorCode unpack_call_front_door(const std::string& source_path, const std::string& target_name, int16_t output_type);
