// IMGPACK's call of the compress-from-file front door for a source's format.
#pragma once
#include <cstdint>
#include <string>

#include "core/errors.h"
#include "programs/utilities/pack_options.h"

// format is an image format IMGPACK takes (TGA, TIFF, BMP, PCX, GIF).
// ERR_OK, or the front door's negative result code.
ErrorCode pack_call_front_door(uint8_t format, const std::string& source_path, const std::string& target_name,
                               const PackOptions& options);
