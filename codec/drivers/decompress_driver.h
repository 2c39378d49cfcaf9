// The decompress driver: decodes one identified KORV, JFIF or JTIF file and
// delivers its rows to the target the front door chose in codec_driver (a
// TGA file, a BitMap, a streaming row writer, the VGA output stage, or the
// screen), rebuilding half-height KORV images to full height.
#pragma once
#include <cstdint>
#include <string>

#include "codec/jpeg/line_average.h"
#include "core/bitmap.h"
#include "core/errors.h"

// A streaming writer of 24-bit rows: open gives a DOS handle above 0 or a
// code; the driver commits the handle's file after a run that succeeded.
using RowWriterOpenFn = int (*)(const char* path, int width, int height, int bits, const uint8_t* palette,
                                int row_step);
using RowWriterWriteRowsFn = ErrorCode (*)(int handle, const uint8_t* rows, int count, int bits);
using RowWriterCloseFn = void (*)(int handle);

constexpr uint32_t KORV_HALF_HEIGHT_WORK_BYTES = 51200;
constexpr uint32_t DECOMPRESS_CHUNK_BYTES = 20000;

// Clears the decompress fields of codec_driver and identifies the file: ERR_OK or ERR_BAD_FORMAT.
ErrorCode codec_decompress_init(const std::string& path);

// ERR_OK or a negative code. output: null when no TGA file is to be made; bm:
// the BitMap target when codec_driver.to_bitmap is 1.
ErrorCode codec_decompress_file(const char* source, const char* output, BitMap* bm, RowWriterOpenFn open,
                                RowWriterWriteRowsFn write_rows, RowWriterCloseFn close);

// From count stored lines, 2 x count lines into work: stored, then the average
// with the next; the last stored line twice.
void korv_interpolate_lines(uint8_t* work, const uint8_t* const* lines, uint16_t count, uint32_t bytes_per_line,
                            uint16_t bytes_per_pixel);
void codec_copy_line(uint8_t* destination, const uint8_t* source, uint32_t bytes);
