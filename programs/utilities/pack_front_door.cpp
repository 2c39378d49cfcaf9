/*
 * Picks the compress function for the source's format and calls it with the paths and the chosen
 * options.
 */
#include "programs/utilities/pack_front_door.h"

#include "codec/drivers/compress_doors.h"
#include "core/errors.h"
#include "core/file_format.h"

ErrorCode pack_call_front_door(uint8_t format, const std::string& source_path, const std::string& target_name,
                               const PackOptions& options) {
  using Door = ErrorCode (*)(const char*, const char*, int16_t, int16_t, int16_t);
  Door door = nullptr;
  // Both BMP kinds share one function. Any other format returns before a call, so door is never
  // null below; a new format also needs adding to is_source_format in pack_main.cpp.
  switch (format) {
    case FMT_TGA: door = compress_tga_file; break;
    case FMT_TIF: door = compress_tif_file; break;
    case FMT_BMP:
    case FMT_BMP_OS2: door = compress_bmp_file; break;
    case FMT_PCX: door = compress_pcx_file; break;
    case FMT_GIF: door = compress_gif_file; break;
    default: return ERR_UNSUPPORTED;
  }
  return door(source_path.c_str(), target_name.c_str(), options.compress_format, options.qfactor, options.save_palette);
}
