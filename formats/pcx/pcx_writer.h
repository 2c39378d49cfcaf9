// The PCX writers: pcx_save for 1-, 4-, 8- and 24-bit files, and a row
// writer of 24-bit three-plane files.
#pragma once
#include <cstdint>

#include "core/bitmap.h"
#include "core/errors.h"

// Bytes per line of one plane: even, enough for the width at the file's depth.
uint16_t pcx_plane_bytes(int width, int bits);

// ERR_OK, ERR_NO_NAME, ERR_UNSUPPORTED (bits not 1, 4, 8 or 24; no file is
// made), ERR_CREATE, ERR_WRITE, ERR_NO_MEMORY, a reduction's code or a row's
// code. The caller's image is not changed.
ErrorCode pcx_save(const char* path, BitMap& bm, int bits);

// The header pcx_save writes; the 16-colour palette (R, G, B) is black and
// white for 1 bit, the palette's first 16 entries for 4 bits, else zeros,
// and zeros whenever palette is null. ERR_OK, ERR_UNSUPPORTED or ERR_WRITE.
// No program calls it; it is part of the library.
ErrorCode pcx_write_header(int handle, int width, int height, int bits, const uint8_t* palette);

// Program-wide state of the one three-plane writer.
extern uint16_t pcx_writer24_width;
// A 24-bit file: its DOS handle, ERR_NO_NAME, ERR_CREATE, ERR_WRITE or ERR_NO_MEMORY.
// The file takes the target's place only when file_commit is called on the
// handle after the last row; a close before that leaves the target as it was.
// No program calls it; it is part of the library.
[[nodiscard]] int pcx_writer24_open(const char* path, int width, int height, int bits, const uint8_t* palette);
// Rows of width B, G, R pixels one after the other: ERR_OK or ERR_WRITE.
// No program calls these; they are part of the library.
ErrorCode pcx_writer24_write_rows(int handle, const uint8_t* rows, int count);
void pcx_writer24_close(int handle);
