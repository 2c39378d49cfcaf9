// IMGPACK's call of the compress-from-file front door for a source's format.
#pragma once
#include <cstdint>
#include <string>

#include "programs/utilities/pack_options.h"

// format is an image format IMGPACK takes (TGA, TIFF, BMP, PCX, GIF).
// 1, or the front door's negative result code.
int pack_call_front_door(uint8_t format, const std::string& source_path, const std::string& target_name,
                         const PackOptions& options);
