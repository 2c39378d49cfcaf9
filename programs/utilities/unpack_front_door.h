// IMGUNPACK's call of the decompress-to-file front door for a run's output kind.
#pragma once
#include <cstdint>
#include <string>

// 1, or the front door's negative result code.
int unpack_call_front_door(const std::string& source_path, const std::string& target_name, int16_t output_type);
