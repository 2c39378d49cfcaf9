// One-call viewers of an image file: each loads the file with its format's
// reader and paints it. Width and height 0 paint at the image's own size;
// x and y 0 keep the normal position.
#pragma once
#include <cstdint>

#include "core/errors.h"

// On the VGA or SuperVGA screen: an image the screen can show as it is
// (the TGA, TIFF and BMP viewers first try a hi-colour mode; the GIF and PCX
// viewers take only 8-bit images so) and that fits is shown row by row as it
// is read; any other is loaded, reduced to 256 colours when the display
// cannot show its depth (GIF and PCX: whenever it is deeper than 8 bits), and
// painted at the size asked, or scaled to the screen when too large. 1,
// ERR_UNSUPPORTED (no VGA: an EGA, or an adapter the video BIOS does not
// report as a VGA; the file is not read), the reader's failure, the
// reduction's or the painter's.
ErrorCode view_tga_on_vga(const char* path, int16_t width, int16_t height, int16_t x, int16_t y);
ErrorCode view_tif_on_vga(const char* path, int16_t width, int16_t height, int16_t x, int16_t y);
ErrorCode view_gif_on_vga(const char* path, int16_t width, int16_t height, int16_t x, int16_t y);
ErrorCode view_pcx_on_vga(const char* path, int16_t width, int16_t height, int16_t x, int16_t y);
ErrorCode view_bmp_on_vga(const char* path, int16_t width, int16_t height, int16_t x, int16_t y);

// On the TARGA board, every depth as it is. 1, the reader's failure or the
// painter's.
ErrorCode view_tga_on_targa(const char* path, int16_t width, int16_t height, int16_t x, int16_t y);
ErrorCode view_tif_on_targa(const char* path, int16_t width, int16_t height, int16_t x, int16_t y);
ErrorCode view_gif_on_targa(const char* path, int16_t width, int16_t height, int16_t x, int16_t y);
ErrorCode view_pcx_on_targa(const char* path, int16_t width, int16_t height, int16_t x, int16_t y);
ErrorCode view_bmp_on_targa(const char* path, int16_t width, int16_t height, int16_t x, int16_t y);
