#include "display/view/view_file.h"

#include "core/errors.h"
#include "core/fileinfo.h"
#include "core/optimize.h"
#include "core/palette_choice.h"
#include "core/storage.h"
#include "display/hicolor/hicolor_mode.h"
#include "display/targa/targa_view.h"
#include "display/view/vga_adapter_limits.h"
#include "display/view/vga_reader_display.h"
#include "display/view/vga_screen.h"
#include "display/view/vga_view.h"
#include "formats/bmp/bmp.h"
#include "formats/gif/gif.h"
#include "formats/pcx/pcx.h"
#include "formats/reader_contract.h"
#include "formats/tga/tga.h"
#include "formats/tiff/tiff_reader.h"

namespace {

// A deeper image than the display shows becomes a 256-colour one.
ErrorCode reduce(BitMap& bm) {
  BitMap reduced;
  if (ErrorCode result = optimize_bitmap(bm, reduced, bitmap_reduce_method, 256); result != ERR_OK) return result;
  bitmap_free(bm);
  bitmap_copy_record(bm, reduced);
  return ERR_OK;
}

// The hi-colour viewers try a hi-colour mode first; the others show only
// 8-bit images as they are read.
ErrorCode view_on_vga(ReaderLoadFn reader, bool hicolor_attempt, const char* path, int16_t width, int16_t height,
                      int16_t x, int16_t y) {
  bool direct = true;
  FileInfo info{};
  // A file identification cannot make sense of leads the direct way, to the reader's own verdict.
  if (path != nullptr) static_cast<void>(fileinfo_get(path, &info));
  uint16_t type = 0, max_width = 0, max_height = 0;
  if (!hicolor_attempt || !vga_try_hicolor_mode(&type, &max_width, &max_height)) {
    if (info.BitsPerPixel > 8) direct = false;
    vga_get_adapter_limits(&type, &max_width, &max_height);
  }
  // Nothing would show: the file is not even read.
  if (!vga_screen_type_shows(type)) return ERR_UNSUPPORTED;
  vga_reader_display_install();
  BitMap bm;
  if (direct && max_width >= info.Width && max_height >= info.Height && width == 0 && height == 0)
    return reader(path, bm, LOAD_TO_VGA, STORE_ANY, x, y);
  ErrorCode result = reader(path, bm, LOAD_TO_BITMAP, STORE_ANY, x, y);
  if (result != ERR_OK) return result;
  if (bm.BitsPerPixel > 8 && (!direct || !hicolor_attempt)) result = reduce(bm);
  if (x != 0 || y != 0) {
    bm.XPosition = x;
    bm.YPosition = y;
  }
  if (result == ERR_OK) {
    bool too_large = bm.Width > max_width || bm.Height > max_height;
    if (width != 0 || height != 0) result = vga_view_bitmap(bm, width, height);
    else
      result = too_large ? vga_view_bitmap(bm, static_cast<int16_t>(max_width), static_cast<int16_t>(max_height))
                         : vga_view_bitmap(bm, 0, 0);
  }
  bitmap_free(bm);
  return result;
}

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
  const ErrorCode painted = targa_view_bitmap(bm, width, height);
  bitmap_free(bm);
  return painted;
}

}  // namespace

ErrorCode view_tga_on_vga(const char* path, int16_t width, int16_t height, int16_t x, int16_t y) {
  return view_on_vga(tga_load_vga, true, path, width, height, x, y);
}

ErrorCode view_tif_on_vga(const char* path, int16_t width, int16_t height, int16_t x, int16_t y) {
  return view_on_vga(tif_load_vga, true, path, width, height, x, y);
}

ErrorCode view_gif_on_vga(const char* path, int16_t width, int16_t height, int16_t x, int16_t y) {
  return view_on_vga(gif_load_vga, false, path, width, height, x, y);
}

ErrorCode view_pcx_on_vga(const char* path, int16_t width, int16_t height, int16_t x, int16_t y) {
  return view_on_vga(pcx_load_vga, false, path, width, height, x, y);
}

ErrorCode view_bmp_on_vga(const char* path, int16_t width, int16_t height, int16_t x, int16_t y) {
  return view_on_vga(bmp_load_vga, true, path, width, height, x, y);
}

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
