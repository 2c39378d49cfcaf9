// The BitMap: the one image record of the library, owned by its caller.
// Its pixels live in one of five storage kinds (see core/storage.h) and are
// reached only through the row functions below, which look the same for all.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/errors.h"
#include "core/file_format.h"

// Bits of BitMap::Flags; bitmap_init clears 0-11 and 13.
enum BitMapFlags : uint16_t {
  BMF_ALLOCATED = 0x0001,     // storage is attached
  BMF_CONVENTIONAL = 0x0002,  // one conventional-memory block (Memory)
  BMF_EMS = 0x0004,           // expanded memory (Handle)
  BMF_XMS = 0x0008,           // extended memory (Handle)
  BMF_DISK = 0x0010,          // temporary file through the cache; also set when file-backed
  BMF_FILE_BACKED = 0x0020,   // pixels stay in the source file, read through ReadProc; read-only
  BMF_GREY = 0x0200,          // every palette entry in use is grey
  BMF_OPTIMIZED = 0x0400,     // 8-bit result of colour reduction
  BMF_DIRECT = 0x2000,        // rows addressable in memory (bitmap_pixel_address)
};

// Row order: bottom codes store the picture's bottom line in row 0. The
// right-to-left half is carried between files and never acted on.
enum BitMapOrigin : uint8_t {
  ORIGIN_BOTTOM_LEFT = 0,
  ORIGIN_BOTTOM_RIGHT = 1,
  ORIGIN_TOP_LEFT = 2,
  ORIGIN_TOP_RIGHT = 3,
};

// Byte order of 24- and 32-bit pixels, field order of 5-5-5 pixels.
enum BitMapColorOrder : uint8_t { COLOR_ORDER_RGB = 0, COLOR_ORDER_BGR = 1 };

inline constexpr uint16_t kBitMapCacheSize = 32768;

// Callbacks of a file-backed image, installed by its format reader.
// Never called by the library.
using BitMapStartProc = ErrorCode (*)();
// Fills buffer from the image's pixel data at position (row r starts at
// r x FileBytesPerLine); returns the bytes placed, 0 on failure.
using BitMapReadProc = uint16_t (*)(int handle, int32_t position, uint8_t* buffer, uint16_t count, void* proc_data);
// Closes the source file and releases what the reader holds, except proc_data.
using BitMapCloseProc = void (*)(int handle, void* proc_data);

struct BitMap {
  uint8_t* Memory = nullptr;  // conventional storage
  int Handle = 0;             // EMS, XMS or DOS handle; 0 = none
  std::string TempName;       // temporary file of a disk-stored image
  uint8_t CacheDirty = 0;     // cache holds bytes not yet in the temporary file
  uint8_t* Cache = nullptr;   // row cache of disk-stored and file-backed images
  uint16_t CacheSize = 0;
  uint16_t CacheFill = 0;  // valid bytes in the cache
  uint16_t CacheUsed = 0;  // bytes moved by the last cached access
  int32_t CachePos = 0;    // storage offset of the cache's first byte
  int16_t Format = 0;      // FMT_* of the source file
  int16_t Width = 0;
  int16_t Height = 0;
  int16_t BitsPerPixel = 0;   // 1, 2, 4, 8, 16 (5-5-5), 24 or 32
  uint16_t BytesPerLine = 0;  // stored row size, a multiple of 4
  uint32_t Size = 0;          // Height x BytesPerLine
  uint32_t RowOffset = 0;     // storage offset of CurrentRow
  int16_t CurrentRow = 0;
  int16_t XPosition = 0;
  int16_t YPosition = 0;
  uint16_t Flags = 0;
  int16_t Colors = 0;
  std::array<uint8_t, 256 * 3> Palette{};  // R, G, B
  uint8_t Origin = ORIGIN_TOP_LEFT;
  uint8_t ColorOrder = COLOR_ORDER_RGB;
  std::string FileName;  // source file's name without directory
  uint32_t FileSize = 0;
  BitMapStartProc StartProc = nullptr;
  BitMapReadProc ReadProc = nullptr;
  BitMapCloseProc CloseProc = nullptr;
  void* ProcData = nullptr;  // reader's state from platform::heap_alloc, freed by bitmap_free
  // Row step in the source file of a file-backed image; unsigned so that
  // rows of 32 KB and more fit.
  uint16_t FileBytesPerLine = 0;
};

// Sets the geometry, colour count, row state and Origin; forgets (does not
// release) storage. An unsupported depth becomes 32 with BytesPerLine 0; a
// row that would not fit 16 bits, or a negative size, leaves BytesPerLine and
// Size 0, which bitmap_allocate refuses.
void bitmap_init(BitMap& bm, int width, int height, int bits_per_pixel);
// Clears the storage flags of a record whose Format or geometry is invalid.
void bitmap_validate(BitMap& bm);
// Stored row size for a width and depth (4-aligned), or -1 when it does not
// fit 16 bits or the width is negative.
int32_t bitmap_row_bytes(int width, int bits_per_pixel);
// Byte offset of a column inside a row.
uint32_t bitmap_column_offset(const BitMap& bm, int column);

// Row transfers: count bytes of row from the column on, clipped to the row's
// end. Result: the bytes moved, or a negative ERR_* code.
[[nodiscard]] int bitmap_read_pixels(BitMap& bm, void* buffer, int row, int column, int count);
[[nodiscard]] int bitmap_write_pixels(BitMap& bm, const void* buffer, int row, int column, int count);
[[nodiscard]] int bitmap_get_row(BitMap& bm, void* buffer, int row, int count);
[[nodiscard]] int bitmap_put_row(BitMap& bm, const void* buffer, int row, int count);
// No program calls these; they are part of the library.
[[nodiscard]] int bitmap_get_row_at(BitMap& bm, void* buffer, int row, int column, int count);
[[nodiscard]] int bitmap_put_row_at(BitMap& bm, const void* buffer, int row, int column, int count);

// The pixel's byte for conventional storage, null for every other kind.
uint8_t* bitmap_pixel_address(const BitMap& bm, int row, int column);
// Writes count cache bytes to the temporary file at position: ERR_OK,
// ERR_SEEK, or ERR_WRITE when fewer bytes were written.
ErrorCode storage_cache_write_back(int handle, int32_t position, const uint8_t* cache, uint16_t count);
// Hands the record and its storage to destination; only one of the two may
// be used or released afterwards.
void bitmap_copy_record(BitMap& destination, const BitMap& source);
void bitmap_set_position(BitMap& bm, int x, int y);
