// BitMap storage: the preference word, the allocators of each storage kind,
// and attaching, releasing and clearing a record's storage.
//
// Kinds, in the order bitmap_allocate tries them: conventional memory (one
// block below 64 KB, rows directly addressable), EMS, XMS, a temporary file
// read and written through a 32 KB row cache. File-backed storage leaves the
// pixels in the source file, read through the reader's callbacks.
#pragma once
#include <cstdint>
#include <string>

#include "core/bitmap.h"
#include "core/errors.h"

// Bits of the StorePrefs word. A kind is tried when at least one bit enables
// it and none excludes it; exclusions beat enablings.
enum StorePrefsBits : uint16_t {
  STORE_ANY = 0x0001,           // conventional, EMS, XMS, temporary file
  STORE_EXTENDED = 0x0002,      // EMS, XMS, temporary file; not conventional
  STORE_EXTENDED_ALT = 0x0004,  // the same as STORE_EXTENDED
  STORE_FILE_BACKED = 0x0008,   // pixels stay in the source file; decided first
  STORE_NO_EMS = 0x0010,        // XMS, temporary file; not EMS
  STORE_XMS_ONLY = 0x0020,      // XMS; not conventional, not EMS
  STORE_NO_XMS = 0x0040,        // EMS, temporary file; not XMS
  STORE_DISK_ONLY = 0x0080,     // temporary file; not conventional, EMS or XMS
  STORE_NO_DISK = 0x0100,       // EMS, XMS; not the temporary file
};
using StorePrefs = uint16_t;

// Attaches storage of the first allowed kind that can be had; the geometry
// (bitmap_init) must be set first. ERR_OK, ERR_NO_MEMORY (no allowed kind,
// or a geometry that no kind can hold) or ERR_UNSUITABLE (file-backed
// storage for a format other than PCX, GIF, TIFF, TGA and BMP). A kind that
// fails leaves nothing behind.
ErrorCode bitmap_allocate(BitMap& bm, StorePrefs prefs);
// Releases the attached storage (a file-backed image: its cache, source and
// ProcData). Pointers and handles are cleared with their flags, so a second
// call or a later row access finds no storage. A dirty cache is not written.
void bitmap_free(BitMap& bm);
// Zeroes the image: ERR_OK, ERR_NO_STORAGE, ERR_NO_HANDLE, ERR_NO_CACHE,
// ERR_NO_MEMORY, ERR_WRITE (the temporary file's length cannot be set, or a
// row cannot be written), ERR_UNSUITABLE (file-backed: the source file is
// never touched).
ErrorCode bitmap_clear(BitMap& bm);

// Allocators; each gives 0 or null on failure. Sizes are in bytes.
[[nodiscard]] uint8_t* storage_alloc_conventional(uint32_t size);
[[nodiscard]] uint16_t storage_alloc_ems(uint32_t size);  // ceil((size + 1024) / 16384) pages
[[nodiscard]] uint16_t storage_alloc_xms(uint32_t size);  // ceil(size / 1024) KB
// A new temporary file already set to size bytes (all zero); name_out gets its path.
[[nodiscard]] int storage_alloc_temp_file(uint32_t size, std::string& name_out);
// The 32 KB row cache; cache_size_out becomes its size.
[[nodiscard]] uint8_t* storage_alloc_cache(int handle, uint16_t& cache_size_out, BitMap& bm);

// Entry points kept for callers of the library; they do nothing, and no program calls them.
void bitmap_empty_a();
void bitmap_empty_b();
