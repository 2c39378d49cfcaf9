/*
 * Converts an image file by loading it whole into a BitMap, resizing it if asked and passing it to
 * the target format's writer. Two switches map format codes to readers and writers, and the first
 * failing step's code is returned.
 */
#include "formats/file_conversion.h"

#include "core/bitmap.h"
#include "core/bitmap_geometry.h"
#include "core/errors.h"
#include "core/file_format.h"
#include "core/storage.h"
#include "formats/bmp/bmp.h"
#include "formats/bmp/bmp_writer.h"
#include "formats/gif/gif.h"
#include "formats/gif/gif_writer.h"
#include "formats/pcx/pcx.h"
#include "formats/pcx/pcx_writer.h"
#include "formats/reader_contract.h"
#include "formats/tga/tga.h"
#include "formats/tga/tga_writer.h"
#include "formats/tiff/tiff_reader.h"
#include "formats/tiff/tiff_writer.h"

namespace {

using Reader = ErrorCode (*)(const char*, BitMap&, int, StorePrefs, int, int);

// FMT_BMP_OS2 has no case here: it only selects a writer, and as a source format it gives
// ERR_UNSUPPORTED.
Reader reader_for(int format) {
  switch (format) {
    case FMT_PCX: return pcx_load_vga;
    case FMT_GIF: return gif_load_vga;
    case FMT_TIF: return tif_load_vga;
    case FMT_TGA: return tga_load_vga;
    case FMT_BMP: return bmp_load_vga;
    default: return nullptr;
  }
}

// The writer's result, or ERR_UNSUPPORTED for a format without one.
ErrorCode save(int format, const char* path, BitMap& image, int bits) {
  switch (format) {
    case FMT_PCX: return pcx_save(path, image, bits);
    case FMT_GIF: return gif_save(path, image, bits);
    case FMT_TIF: return tif_save(path, image, bits);
    case FMT_TGA: return tga_save(path, image, bits);
    case FMT_BMP: return bmp_save(path, image, bits, BMP_KIND_WINDOWS);
    case FMT_BMP_OS2: return bmp_save(path, image, bits, BMP_KIND_OS2);
    default: return ERR_UNSUPPORTED;
  }
}

// The destructor releases the image on every return after the record is made, including a failed
// load or resize.
struct LoadedImage {
  BitMap record{};  // a fresh record: nothing stale is taken for storage
  ~LoadedImage() { bitmap_free(record); }
};

}  // namespace

ErrorCode convert_file(const char* source_path, int source_format, const char* target_path, int target_format,
                       int width, int height, int bits) {
  // An unknown source format is refused before any file is opened, but an unknown target is
  // noticed only in save, after the load and resize.
  const Reader load = reader_for(source_format);
  if (load == nullptr) return ERR_UNSUPPORTED;
  LoadedImage image;
  if (ErrorCode result = load(source_path, image.record, LOAD_TO_BITMAP, STORE_ANY, 0, 0); result != ERR_OK)
    return result;
  // Both sizes must be non-zero: 640 by 0 keeps the original size.
  if (width != 0 && height != 0) {
    if (ErrorCode result = bitmap_resize_in_place(image.record, width, height); result != ERR_OK) return result;
  }
  return save(target_format, target_path, image.record, bits);
}
