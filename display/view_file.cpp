#include "display/view_file.h"

#include "core/errors.h"
#include "core/fileinfo.h"
#include "core/storage.h"
#include "display/targa_view.h"
#include "formats/bmp/bmp.h"
#include "formats/gif/gif.h"
#include "formats/pcx/pcx.h"
#include "formats/reader_contract.h"
#include "formats/tga/tga.h"
#include "formats/tiff/tiff_reader.h"

namespace {

// The board shows every depth the readers deliver: no colour reduction. A
// painter that fails (a size that scales to nothing) is reported, not hidden.
ErrorCode view_on_targa(ReaderLoadFn reader, const char* path, int16_t width, int16_t height, int16_t x, int16_t y) {
  FileInfo info{};
  // The reader makes its own verdict on the file; identification is not consulted.
  if (path != nullptr) static_cast<void>(fileinfo_get(path, &info));
  BitMap bm;
  if (ErrorCode result = reader(path, bm, LOAD_TO_BITMAP, STORE_ANY, x, y); result != ERR_OK) return result;
  if (x != 0 || y != 0) {
    bm.XPosition = x;
    bm.YPosition = y;
  }
  const ErrorCode painted = static_cast<ErrorCode>(targa_view_bitmap(bm, width, height));
  bitmap_free(bm);
  return painted;
}

}  // namespace

ErrorCode view_tga_on_targa(const char* path, int16_t width, int16_t height, int16_t x, int16_t y) {
  return view_on_targa(tga_load_targa, path, width, height, x, y);
}

ErrorCode view_tif_on_targa(const char* path, int16_t width, int16_t height, int16_t x, int16_t y) {
  return view_on_targa(tif_load_targa, path, width, height, x, y);
}

ErrorCode view_gif_on_targa(const char* path, int16_t width, int16_t height, int16_t x, int16_t y) {
  return view_on_targa(gif_load_targa, path, width, height, x, y);
}

ErrorCode view_pcx_on_targa(const char* path, int16_t width, int16_t height, int16_t x, int16_t y) {
  return view_on_targa(pcx_load_targa, path, width, height, x, y);
}

// The BMP viewer loads with the VGA variant; only the BitMap target is asked.
ErrorCode view_bmp_on_targa(const char* path, int16_t width, int16_t height, int16_t x, int16_t y) {
  return view_on_targa(bmp_load_vga, path, width, height, x, y);
}
