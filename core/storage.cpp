/*
 * Gives a BitMap a place for its pixels, zeroes it and takes it away again. bitmap_allocate walks
 * from conventional memory through EMS and XMS to a temporary file, stops at the first kind that
 * succeeds, and records the outcome in Flags together with Memory, Handle or Cache. bitmap_clear
 * and bitmap_free choose their path from those Flags, so a flag and the pointer or handle behind
 * it have to change together. File-backed images branch off early: their pixels stay in the source
 * file and just a row cache is allocated. The geometry must be set before allocating, since the
 * sizes come from it.
 */
#include "core/storage.h"

#include <cstring>

#include "core/ems_xms.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "platform/dos/dos_files.h"
#include "platform/memory/heap.h"
#include "platform/memory/heap_buffer.h"
#include "platform/dos/temp_files.h"

namespace {

constexpr uint32_t kConventionalLimit = 65536;
constexpr uint32_t kEmsPage = 16384;

// One rule per storage kind, tested by allowed(). STORE_NO_EMS on its own enables XMS and the
// temporary file but not conventional memory, whereas STORE_ANY with STORE_NO_EMS allows
// conventional memory too.
struct KindRule {
  uint16_t enabled_by;
  uint16_t excluded_by;
};
constexpr KindRule kConventional{STORE_ANY, STORE_EXTENDED | STORE_EXTENDED_ALT | STORE_XMS_ONLY | STORE_DISK_ONLY};
constexpr KindRule kEms{STORE_ANY | STORE_EXTENDED | STORE_EXTENDED_ALT | STORE_NO_XMS | STORE_NO_DISK,
                        STORE_NO_EMS | STORE_XMS_ONLY | STORE_DISK_ONLY};
constexpr KindRule kXms{STORE_ANY | STORE_EXTENDED | STORE_EXTENDED_ALT | STORE_NO_EMS | STORE_XMS_ONLY | STORE_NO_DISK,
                        STORE_NO_XMS | STORE_DISK_ONLY};
constexpr KindRule kTempFile{
    STORE_ANY | STORE_EXTENDED | STORE_EXTENDED_ALT | STORE_NO_EMS | STORE_NO_XMS | STORE_DISK_ONLY, STORE_NO_DISK};

bool allowed(StorePrefs prefs, KindRule rule) { return (prefs & rule.enabled_by) && !(prefs & rule.excluded_by); }

bool file_backed_format(int format) {
  return format == FMT_PCX || format == FMT_GIF || format == FMT_TIF || format == FMT_TGA || format == FMT_BMP;
}

// The geometry bitmap_init accepted: a row that fits 16 bits, no negative size.
bool geometry_fits(const BitMap& bm) {
  // A negative row size means the width and depth were refused. Size must also agree with the
  // rows: 200 rows of 320 bytes need Size 64000, or the image gets no storage.
  int32_t row = bitmap_row_bytes(bm.Width, bm.BitsPerPixel);
  return row >= 0 && bm.Height >= 0 && bm.Size == static_cast<uint32_t>(bm.Height) * bm.BytesPerLine;
}

void reset_cache_state(BitMap& bm) {
  bm.RowOffset = 0;
  bm.CurrentRow = 0;
  bm.CachePos = 0;
  bm.CacheFill = 0;
  bm.CacheUsed = 0;
  bm.CacheDirty = 0;
}

// Sets an open file's length with DOS functions 42h and 40h (count 0).
bool set_file_length(int handle, uint32_t length) {
  // A DOS write of zero bytes sets the file's length to the current position, so the seek has to
  // come first.
  return platform::dos_seek(handle, length, platform::DosSeekFrom::kStart) == int64_t{length} &&
         platform::dos_write(handle, nullptr, 0) == 0;
}

void release_temp_file(BitMap& bm) {
  platform::heap_free(bm.Cache);
  bm.Cache = nullptr;
  // The file is closed before it is deleted by name. The name is cleared along with the handle, so
  // a second call finds nothing to close or delete.
  if (bm.Handle != 0) {
    file_close(bm.Handle);
    platform::temp_file_delete(bm.TempName);
  }
  bm.Handle = 0;
  bm.TempName.clear();
  reset_cache_state(bm);
}

// Handle stays as the caller set it, because the source is already open. All checks come before
// the first change to the flags, so a refusal leaves them as they were.
ErrorCode allocate_file_backed(BitMap& bm) {
  if (!file_backed_format(bm.Format)) return ERR_UNSUITABLE;
  if (!geometry_fits(bm)) return ERR_NO_MEMORY;
  uint8_t* cache = storage_alloc_cache(bm.Handle, bm.CacheSize, bm);
  if (cache == nullptr) return ERR_NO_MEMORY;
  bm.Cache = cache;
  reset_cache_state(bm);
  bm.Flags |= BMF_FILE_BACKED | BMF_DISK;
  return ERR_OK;
}

bool attach_temp_file(BitMap& bm) {
  std::string name;
  int handle = storage_alloc_temp_file(bm.Size, name);
  if (handle == 0) return false;
  bm.Memory = nullptr;
  bm.Handle = handle;
  bm.TempName = name;
  // bitmap_clear finds the temporary file through this flag, so it is set before the clear below
  // and taken back if that clear fails.
  bm.Flags |= BMF_DISK;
  bm.Cache = storage_alloc_cache(handle, bm.CacheSize, bm);
  reset_cache_state(bm);
  // Without a cache rows go straight to the file, which is already zeroed.
  if (bm.Cache != nullptr && bitmap_clear(bm) != ERR_OK) {
    release_temp_file(bm);
    bm.Flags &= static_cast<uint16_t>(~BMF_DISK);
    return false;
  }
  bm.Flags |= BMF_ALLOCATED;
  return true;
}

// Stores one zeroed line buffer into each row in turn. It stops at the first failure, which leaves
// the earlier rows cleared and the later ones as they were.
template <typename Store>
ErrorCode clear_rows(BitMap& bm, Store store) {
  platform::HeapBuffer zeros(bm.BytesPerLine);
  if (!zeros.ok()) return ERR_NO_MEMORY;
  zeros.zero();
  for (int row = 0; row < bm.Height; ++row)
    if (ErrorCode result = store(zeros.data(), static_cast<uint32_t>(row)); result != ERR_OK) return result;
  return ERR_OK;
}

ErrorCode clear_temp_file(BitMap& bm) {
  if (bm.Handle == 0) return ERR_NO_HANDLE;
  if (bm.Cache == nullptr) return ERR_NO_CACHE;
  std::memset(bm.Cache, 0, bm.CacheSize);
  // Cut to nothing first, so that the new length reads back as zeros.
  if (!set_file_length(bm.Handle, 0) || !set_file_length(bm.Handle, bm.Size)) return ERR_WRITE;
  // Rows cached before the cut no longer match the file, so the cache position, fill and dirty
  // state start afresh along with the file position.
  reset_cache_state(bm);
  return file_seek(bm.Handle, 0, FILE_SEEK_START) == 0 ? ERR_OK : ERR_SEEK;
}

}  // namespace

uint8_t* storage_alloc_conventional(uint32_t size) { return static_cast<uint8_t*>(platform::heap_alloc(size)); }

uint16_t storage_alloc_ems(uint32_t size) {
  // The sum is done in 64 bits so that a size near 4 GB cannot wrap. 15360 bytes plus the extra
  // 1024 fill one page exactly; 15361 bytes take two.
  uint64_t pages = (uint64_t{size} + 1024 + kEmsPage - 1) / kEmsPage;
  uint16_t handle = 0;
  if (pages > 0xFFFF || storage_ems_allocate(handle, static_cast<uint16_t>(pages)) != 0) return 0;
  return handle;
}

uint16_t storage_alloc_xms(uint32_t size) {
  // Rounds up to whole kilobytes, so 1025 bytes ask for 2. The count is passed on as 16 bits,
  // hence the refusal above 65535.
  uint64_t kilobytes = (uint64_t{size} + 1023) / 1024;
  uint16_t handle = 0;
  if (kilobytes > 0xFFFF || storage_xms_allocate(handle, static_cast<uint16_t>(kilobytes)) != 0) return 0;
  return handle;
}

int storage_alloc_temp_file(uint32_t size, std::string& name_out) {
  std::string name;
  int handle = platform::temp_file_create(name);
  if (handle <= 0) return 0;
  // The length comes first: a disk that cannot hold the image refuses here.
  if (!set_file_length(handle, size) || file_seek(handle, 0, FILE_SEEK_START) != 0) {
    file_close(handle);
    platform::temp_file_delete(name);
    return 0;
  }
  name_out = name;
  return handle;
}

uint8_t* storage_alloc_cache(int, uint16_t& cache_size_out, BitMap&) {
  auto* cache = static_cast<uint8_t*>(platform::heap_alloc(kBitMapCacheSize));
  // The reported size changes only when the allocation succeeds. The handle and the record are not
  // used.
  if (cache != nullptr) cache_size_out = kBitMapCacheSize;
  return cache;
}

ErrorCode bitmap_allocate(BitMap& bm, StorePrefs prefs) {
  if (prefs & STORE_FILE_BACKED) return allocate_file_backed(bm);
  if (!geometry_fits(bm)) return ERR_NO_MEMORY;
  // The block must stay below 64 KB: 320x200 at 8 bits is 64000 bytes and qualifies. 640x480 at 8
  // bits is 307200 bytes and goes on to EMS with 19 pages, or to XMS with 300 KB. A kind that
  // fails falls through to the next one.
  if (allowed(prefs, kConventional) && bm.Size < kConventionalLimit) {
    if (uint8_t* block = storage_alloc_conventional(bm.Size)) {
      bm.Memory = block;
      bm.Handle = 0;
      bm.Flags |= BMF_DIRECT | BMF_CONVENTIONAL | BMF_ALLOCATED;
      return ERR_OK;
    }
  }
  if (allowed(prefs, kEms)) {
    if (uint16_t handle = storage_alloc_ems(bm.Size)) {
      bm.Memory = nullptr;
      bm.Handle = handle;
      bm.Flags |= BMF_EMS | BMF_ALLOCATED;
      return ERR_OK;
    }
  }
  if (allowed(prefs, kXms)) {
    if (uint16_t handle = storage_alloc_xms(bm.Size)) {
      bm.Memory = nullptr;
      bm.Handle = handle;
      bm.Flags |= BMF_XMS | BMF_ALLOCATED;
      return ERR_OK;
    }
  }
  if (allowed(prefs, kTempFile) && attach_temp_file(bm)) return ERR_OK;
  return ERR_NO_MEMORY;
}

void bitmap_free(BitMap& bm) {
  // Tested first because a file-backed image also carries BMF_DISK. The temporary-file branch
  // would skip CloseProc and delete by TempName instead.
  if (bm.Flags & BMF_FILE_BACKED) {
    platform::heap_free(bm.Cache);
    bm.Cache = nullptr;
    // CloseProc receives ProcData, so the block is freed after the call.
    if (bm.Handle != 0 && bm.CloseProc != nullptr) bm.CloseProc(bm.Handle, bm.ProcData);
    bm.Handle = 0;
    platform::heap_free(static_cast<uint8_t*>(bm.ProcData));
    bm.ProcData = nullptr;
    reset_cache_state(bm);
    bm.Flags &= static_cast<uint16_t>(~(BMF_FILE_BACKED | BMF_DISK | BMF_DIRECT | BMF_ALLOCATED));
    return;
  }
  uint16_t kind = 0;
  if (bm.Flags & BMF_CONVENTIONAL) {
    platform::heap_free(bm.Memory);
    bm.Memory = nullptr;
    kind = BMF_CONVENTIONAL | BMF_DIRECT;
  } else if (bm.Flags & BMF_EMS) {
    // Nothing reports a refused release: the pages stay behind, as at program exit.
    static_cast<void>(storage_ems_free(static_cast<uint16_t>(bm.Handle)));
    bm.Handle = 0;
    kind = BMF_EMS;
  } else if (bm.Flags & BMF_XMS) {
    static_cast<void>(storage_xms_free(static_cast<uint16_t>(bm.Handle)));
    bm.Handle = 0;
    kind = BMF_XMS;
  } else if (bm.Flags & BMF_DISK) {
    release_temp_file(bm);
    kind = BMF_DISK;
  } else {
    // With no storage flag set there is nothing to release, which is what makes a second call
    // harmless.
    return;
  }
  bm.Flags &= static_cast<uint16_t>(~(kind | BMF_ALLOCATED));
}

ErrorCode bitmap_clear(BitMap& bm) {
  uint16_t handle = static_cast<uint16_t>(bm.Handle);
  // This test must stay ahead of the BMF_DISK one, since file-backed images have both flags and
  // clear_temp_file would cut the source file to nothing.
  if (bm.Flags & BMF_FILE_BACKED) return ERR_UNSUITABLE;
  if (bm.Flags & BMF_CONVENTIONAL) {
    std::memset(bm.Memory, 0, bm.Size);
    return ERR_OK;
  }
  if (bm.Flags & BMF_EMS)
    return clear_rows(bm, [&](const uint8_t* zeros, uint32_t row) {
      return storage_ems_store_line(zeros, handle, 0, row, bm.BytesPerLine, bm.BytesPerLine) == EMS_OK ? ERR_OK
                                                                                                       : ERR_WRITE;
    });
  if (bm.Flags & BMF_XMS)
    return clear_rows(bm, [&](const uint8_t* zeros, uint32_t row) {
      int moved = storage_xms_store_line(zeros, handle, 0, row, bm.BytesPerLine, bm.BytesPerLine);
      // A negative result is a failure and is translated to an ErrorCode; any other value counts
      // as success.
      return moved < 0 ? failure_code(moved) : ERR_OK;
    });
  if (bm.Flags & BMF_DISK) return clear_temp_file(bm);
  return ERR_NO_STORAGE;
}

void bitmap_empty_a() {}
void bitmap_empty_b() {}
