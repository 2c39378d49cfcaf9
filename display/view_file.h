// One-call viewers of an image file: each loads the file with its format's
// reader and paints it. Width and height 0 paint at the image's own size;
// x and y 0 keep the normal position. 1, the reader's failure or the painter's.
#pragma once
#include <cstdint>

#include "core/errors.h"

ErrorCode view_tga_on_targa(const char* path, int16_t width, int16_t height, int16_t x, int16_t y);
ErrorCode view_tif_on_targa(const char* path, int16_t width, int16_t height, int16_t x, int16_t y);
ErrorCode view_gif_on_targa(const char* path, int16_t width, int16_t height, int16_t x, int16_t y);
ErrorCode view_pcx_on_targa(const char* path, int16_t width, int16_t height, int16_t x, int16_t y);
ErrorCode view_bmp_on_targa(const char* path, int16_t width, int16_t height, int16_t x, int16_t y);
