// The decompress-to-file front doors: a KORV, JFIF or JTIF file into a TGA,
// TIFF, BMP, PCX or GIF file of one output kind, or into a caller's BitMap.
#pragma once
#include <cstdint>

#include "core/bitmap.h"
#include "core/errors.h"

enum OutputKind : int16_t {
  OUTPUT_TGA8 = 0,
  OUTPUT_TGA16 = 1,
  OUTPUT_TGA24 = 2,
  OUTPUT_TGA32 = 3,
  OUTPUT_BMP4 = 4,
  OUTPUT_BMP8 = 5,
  OUTPUT_TIF8 = 7,
  OUTPUT_TIF24 = 8,
  OUTPUT_PCX = 9,
  OUTPUT_GIF = 10,
  OUTPUT_BMP24 = 24,
  OUTPUT_PM4 = 104,
  OUTPUT_PM8 = 108,
  OUTPUT_PM24 = 124,
};

enum DecompressDepthCode : int16_t { DECOMPRESS_DEPTH_8 = 1, DECOMPRESS_DEPTH_24 = 3 };

// The BMP header kind the row writer's open passes on: 1 Windows, 2 OS/2.
extern int16_t& decompress_bmp_kind;  // a member of the codec's run record

// Where each streamed row goes: the writers write rows one after the other,
// so rows that arrive in the file's opposite order are placed from its far end.
struct StreamPlacement {
  int32_t data_start;
  uint32_t row_bytes;
  int height;
  int step;
  int next;
};

// Each: ERR_OK or a negative code; ERR_OUTPUT_KIND for a kind the door does not serve.
ErrorCode decompress_to_tga(const char* source, const char* target, int16_t kind);
ErrorCode decompress_to_pcx(const char* source, const char* target, int16_t kind);
ErrorCode decompress_to_gif(const char* source, const char* target, int16_t kind);
ErrorCode decompress_to_bmp(const char* source, const char* target, int16_t kind);
ErrorCode decompress_to_tif(const char* source, const char* target, int16_t kind);
// code: DECOMPRESS_DEPTH_8 or DECOMPRESS_DEPTH_24.
ErrorCode decompress_to_bitmap(const char* source, BitMap* bm, int16_t code);

// The row writer adapters.
[[nodiscard]] int decompress_bmp_open_cb(const char* path, int width, int height, int bits, const uint8_t* palette,
                                         int row_step);
ErrorCode decompress_bmp_write_rows_cb(int handle, const uint8_t* rows, int count, int bits);
void decompress_bmp_close_cb(int handle);
[[nodiscard]] int decompress_tif_open_cb(const char* path, int width, int height, int bits, const uint8_t* palette,
                                         int row_step);
ErrorCode decompress_tif_write_rows_cb(int handle, const uint8_t* rows, int count, int bits);
void decompress_tif_close_cb(int handle);
