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

using Reader = int (*)(const char* path, BitMap& bm, int targets, StorePrefs prefs, int x, int y);

// The board shows every depth the readers deliver: no colour reduction.
int16_t view_on_targa(Reader reader, const char* path, int16_t width, int16_t height, int16_t x, int16_t y) {
  FileInfo info{};
  if (path != nullptr) fileinfo_get(path, &info);
  BitMap bm;
  int result = reader(path, bm, LOAD_TO_BITMAP, STORE_ANY, x, y);
  if (result != ERR_OK) return static_cast<int16_t>(result);
  if (x != 0 || y != 0) {
    bm.XPosition = x;
    bm.YPosition = y;
  }
  targa_view_bitmap(bm, width, height);
  bitmap_free(bm);
  return 1;
}

}  // namespace

int16_t view_tga_on_targa(const char* path, int16_t width, int16_t height, int16_t x, int16_t y) {
  return view_on_targa(tga_load_targa, path, width, height, x, y);
}

int16_t view_tif_on_targa(const char* path, int16_t width, int16_t height, int16_t x, int16_t y) {
  return view_on_targa(tif_load_targa, path, width, height, x, y);
}

int16_t view_gif_on_targa(const char* path, int16_t width, int16_t height, int16_t x, int16_t y) {
  return view_on_targa(gif_load_targa, path, width, height, x, y);
}

int16_t view_pcx_on_targa(const char* path, int16_t width, int16_t height, int16_t x, int16_t y) {
  return view_on_targa(pcx_load_targa, path, width, height, x, y);
}

// The BMP viewer loads with the VGA variant; only the BitMap target is asked.
int16_t view_bmp_on_targa(const char* path, int16_t width, int16_t height, int16_t x, int16_t y) {
  return view_on_targa(bmp_load_vga, path, width, height, x, y);
}
