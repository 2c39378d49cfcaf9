/*
 * Chooses the decompressor by the file family of output_type and passes the type on unchanged, so
 * the 8-bit and 24-bit variants of a family share one call.
 */
#include "programs/utilities/unpack_front_door.h"

#include "codec/drivers/decompress_doors.h"
#include "core/errors.h"

ErrorCode unpack_call_front_door(const std::string& source_path, const std::string& target_name, int16_t output_type) {
  const char* source = source_path.c_str();
  const char* target = target_name.c_str();
  switch (output_type) {
    case OUTPUT_TGA8:
    case OUTPUT_TGA16:
    case OUTPUT_TGA24:
    case OUTPUT_TGA32: return decompress_to_tga(source, target, output_type);
    case OUTPUT_TIF8:
    case OUTPUT_TIF24: return decompress_to_tif(source, target, output_type);
    case OUTPUT_BMP8:
    case OUTPUT_BMP24:
    case OUTPUT_PM8:
    case OUTPUT_PM24: return decompress_to_bmp(source, target, output_type);
    case OUTPUT_PCX: return decompress_to_pcx(source, target, output_type);
    case OUTPUT_GIF: return decompress_to_gif(source, target, output_type);
    // A type outside the cases ends here before a decompressor is called, so no front door sees
    // it.
    default: return ERR_OUTPUT_KIND;
  }
}
