// The BMP writers: bmp_save for 4-, 8- and 24-bit files of either header
// kind, and the 24-bit row writer through which decoded rows stream into a
// file without a BitMap.
#pragma once
#include <cstdint>

#include "core/bitmap.h"
#include "core/errors.h"

enum BmpKind { BMP_KIND_WINDOWS = 1, BMP_KIND_OS2 = 2 };  // any value but 1 is OS/2

// ERR_OK, ERR_NO_NAME, ERR_UNSUPPORTED (bits not 4, 8 or 24, or a 2-bit
// record at 24 bits; no file is made), ERR_CREATE, ERR_WRITE, ERR_NO_MEMORY,
// a reduction's code or a row's code. The caller's image is not changed.
ErrorCode bmp_save(const char* path, BitMap& bm, int bits, int kind);

// Program-wide: one row writer open at a time.
struct BmpWriterState {
  int width;
  uint32_t row_bytes;  // (3 x width + 3) AND NOT 3
};
extern BmpWriterState bmp_writer_state;

// A 24-bit bottom-up file: its DOS handle, ERR_NO_NAME, ERR_CREATE or ERR_WRITE.
// The file takes the target's place only when file_commit is called on the
// handle after the last row; a close before that leaves the target as it was.
[[nodiscard]] int bmp_writer_open(const char* path, int width, int height, int kind);
// count rows of row_bytes each, B, G, R, one after the other: ERR_OK or ERR_WRITE.
ErrorCode bmp_writer_write_rows(int handle, const uint8_t* rows, int count);
void bmp_writer_close(int handle);
