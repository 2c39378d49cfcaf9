/*
 * Reads and writes stretches of pixel rows for images kept in conventional memory, EMS, XMS, a
 * disk file or the source file itself. Both directions begin with start_access, which checks the
 * position, notes the row in the record and clips the byte count to the row; the storage flags
 * then pick the branch that moves the bytes. Disk-stored and file-backed images share a cache
 * window described by CachePos, CacheFill and CacheDirty, which must be written back before it
 * moves. bitmap_init works out the row layout that all of this relies on.
 */
#include "core/bitmap.h"

#include <algorithm>
#include <cstring>

#include "core/ems_xms.h"
#include "core/errors.h"
#include "core/file_io.h"

namespace {

constexpr uint16_t kInitClearedFlags = 0x0FFF | BMF_DIRECT;
// The bits that tell where the pixels are. Once they are cleared, reads and writes fall through
// their branches to ERR_NO_MEMORY.
constexpr uint16_t kStorageFlags = BMF_ALLOCATED | BMF_CONVENTIONAL | BMF_EMS | BMF_XMS | BMF_DISK | BMF_FILE_BACKED;

bool supported_depth(int bpp) {
  switch (bpp) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: return true;
    default: return false;
  }
}

bool known_format(int format) {
  switch (format) {
    case FMT_PCX:
    case FMT_GIF:
    case FMT_TIF:
    case FMT_TGA:
    case FMT_KORV:
    case FMT_BMP:
    case FMT_JFIF:
    case FMT_JTIF:
    case FMT_BMP_OS2: return true;
    default: return false;
  }
}

// Palette sizes up to 8 bits; 16 and 24 bits give 0, and 32 bits gives 1.
int16_t colors_for_depth(int bpp) {
  switch (bpp) {
    case 1: return 2;
    case 2: return 4;
    case 4: return 16;
    case 8: return 256;
    case 32: return 1;
    default: return 0;
  }
}

// One row access after the common start: the row's storage offset, the
// column's byte offset and the clipped count.
struct RowRequest {
  uint32_t row_offset;
  uint32_t column_offset;
  uint32_t count;
  uint32_t first() const { return row_offset + column_offset; }
};

// column counts pixels, count counts bytes. With 8 bits and a width of 10, a stored row is 12
// bytes, so column 8 with a count of 10 leaves room for 4, padding included. On a bad position the
// record's row state is left alone.
ErrorCode start_access(BitMap& bm, int row, int column, int count, uint32_t row_step, RowRequest& request) {
  // A column equal to Width passes: it names the end of the row.
  if (row < 0 || row >= bm.Height || column < 0 || column > bm.Width) return ERR_OUT_OF_RANGE;
  bm.RowOffset = static_cast<uint32_t>(row) * row_step;
  bm.CurrentRow = static_cast<int16_t>(row);
  // Clipped to the row so that the unsigned subtraction below cannot wrap.
  uint32_t column_offset = std::min<uint32_t>(bitmap_column_offset(bm, column), bm.BytesPerLine);
  uint32_t room = bm.BytesPerLine - column_offset;
  request = {bm.RowOffset, column_offset, std::min<uint32_t>(static_cast<uint32_t>(std::max(count, 0)), room)};
  return ERR_OK;
}

// Cache window of disk-stored and file-backed images.

ErrorCode flush_cache(BitMap& bm) {
  if (!bm.CacheDirty) return ERR_OK;
  ErrorCode result = storage_cache_write_back(bm.Handle, bm.CachePos, bm.Cache, bm.CacheFill);
  if (result != ERR_OK) return ERR_WRITE;  // the window stays dirty: nothing is lost
  bm.CacheDirty = 0;
  return ERR_OK;
}

ErrorCode refill_cache(BitMap& bm) {
  // Emptied first, so that after a failed seek no request can hit stale bytes.
  bm.CacheFill = 0;
  if (bm.Flags & BMF_FILE_BACKED) {
    uint16_t got = bm.ReadProc(bm.Handle, bm.CachePos, bm.Cache, bm.CacheSize, bm.ProcData);
    // Guards against a ReadProc that reports more than the window holds.
    bm.CacheFill = std::min(got, bm.CacheSize);
    return ERR_OK;
  }
  if (file_seek(bm.Handle, bm.CachePos, FILE_SEEK_START) != bm.CachePos) return ERR_SEEK;
  // Near the end of the file the window is filled only in part, and CacheFill marks how far it is
  // valid.
  bm.CacheFill = file_read(bm.Handle, bm.Cache, bm.CacheSize);
  return ERR_OK;
}

// Where a new window starts for a request that missed the current one. The
// window always holds the request's first byte, however wide the row.
int32_t window_start(const BitMap& bm, const RowRequest& r, bool write) {
  int64_t first = r.first();
  bool before = first < bm.CachePos;
  int64_t start = r.row_offset;
  // Going backwards, the window ends where the request ends, so that the rows above hit it next.
  // With a cache of 4096 bytes, a write of 1000 at 8000 starts the window at 4904, and the writes
  // at 7000, 6000 and 5000 find it in place.
  if (before && write) start = first + r.count - bm.CacheSize;
  else if (before && (bm.Flags & BMF_FILE_BACKED)) start = int64_t{r.row_offset} + bm.FileBytesPerLine - bm.CacheSize;
  // Keeps the first byte inside for wide rows: row offset 0, first byte 5000 and a cache of 4096
  // move the start from 0 to 905.
  start = std::clamp<int64_t>(start, first - bm.CacheSize + 1, first);
  return static_cast<int32_t>(std::max<int64_t>(start, 0));
}

// Moves count bytes at storage offset first through the window, stepping it
// on as often as the request runs past its end.
template <bool kWrite, typename Buffer>
int cache_transfer(BitMap& bm, Buffer* buffer, const RowRequest& r, uint32_t count) {
  if (count == 0) return 0;
  int64_t first = r.first();
  // Tested against the filled part, not CacheSize; only the first byte has to be inside, as the
  // loop below fetches the rest.
  bool hit = first >= bm.CachePos && first < int64_t{bm.CachePos} + bm.CacheFill;
  if (!hit) {
    // Must precede the change of CachePos, since the old window is written back at its old
    // position.
    if (ErrorCode result = flush_cache(bm); result != ERR_OK) return result;
    bm.CachePos = window_start(bm, r, kWrite);
    if (ErrorCode result = refill_cache(bm); result != ERR_OK) return result;
  }
  uint32_t moved = 0;
  while (moved < count) {
    int64_t d = first + moved - bm.CachePos;
    // The refill brought nothing for this position, as past the end of the file; the caller gets
    // the shorter count. A cached write therefore reaches no further than the file already does.
    if (d < 0 || d >= bm.CacheFill) break;
    uint32_t n = std::min<uint32_t>(count - moved, bm.CacheFill - static_cast<uint32_t>(d));
    if constexpr (kWrite) {
      std::memcpy(bm.Cache + d, static_cast<const uint8_t*>(buffer) + moved, n);
      // At least one byte was copied here, so a window marked dirty by this line is not empty, and
      // its write-back is not the zero-byte write that would cut the file short.
      bm.CacheDirty = 1;
    } else {
      std::memcpy(static_cast<uint8_t*>(buffer) + moved, bm.Cache + d, n);
    }
    moved += n;
    // Leaves the window where it is for the next request.
    if (moved == count) break;
    if (ErrorCode result = flush_cache(bm); result != ERR_OK) return result;
    // Steps to the byte after the valid part. A request for 200 bytes at 4000, with a full window
    // of 4096 at 0, moves 96 bytes, steps to 4096 and moves the other 104.
    bm.CachePos += bm.CacheFill;
    if (ErrorCode result = refill_cache(bm); result != ERR_OK) return result;
  }
  bm.CacheUsed = static_cast<uint16_t>(moved);
  return static_cast<int>(moved);
}

// Without a window a short read is ERR_READ; through the window it comes back as a smaller count.
int disk_read(BitMap& bm, void* buffer, const RowRequest& r) {
  if (bm.Cache != nullptr) return cache_transfer<false>(bm, buffer, r, r.count);
  if (file_seek(bm.Handle, static_cast<int32_t>(r.first()), FILE_SEEK_START) != static_cast<int32_t>(r.first()))
    return ERR_SEEK;
  if (file_read(bm.Handle, buffer, static_cast<uint16_t>(r.count)) < r.count) return ERR_READ;
  return static_cast<int>(r.count);
}

int disk_write(BitMap& bm, const void* buffer, const RowRequest& r) {
  if (r.count == 0) return 0;  // a DOS write of 0 bytes would cut the file short here
  if (bm.Cache != nullptr) return cache_transfer<true>(bm, buffer, r, r.count);
  if (file_seek(bm.Handle, static_cast<int32_t>(r.first()), FILE_SEEK_START) != static_cast<int32_t>(r.first()))
    return ERR_SEEK;
  if (file_write(bm.Handle, buffer, static_cast<uint16_t>(r.count)) < r.count) return ERR_WRITE;
  return static_cast<int>(r.count);
}

// The source file's rows may be shorter than the stored rows: what lies past
// FileBytesPerLine belongs to the next file row, so it is given as zeros.
int file_backed_read(BitMap& bm, void* buffer, const RowRequest& r) {
  if (bm.Cache == nullptr) return ERR_NO_MEMORY;
  uint32_t file_row = uint32_t{bm.FileBytesPerLine};
  // With file rows of 10 bytes and stored rows of 12, a read of 4 bytes at offset 8 takes 2 from
  // the file and gets 2 zeros.
  uint32_t from_file = r.column_offset < file_row ? std::min(r.count, file_row - r.column_offset) : 0;
  int moved = cache_transfer<false>(bm, buffer, r, from_file);
  // An error or a short count goes back as it is, without the zero fill.
  if (moved < 0 || static_cast<uint32_t>(moved) < from_file) return moved;
  std::memset(static_cast<uint8_t*>(buffer) + from_file, 0, r.count - from_file);
  return static_cast<int>(r.count);
}

}  // namespace

// Rows are padded to a multiple of 4 bytes: 10 pixels at 24 bits take 30 bytes, stored as 32. The
// result is -1 for a negative width or a row too long for the 16-bit BytesPerLine.
int32_t bitmap_row_bytes(int width, int bits_per_pixel) {
  if (width < 0) return -1;
  int64_t w = width;
  int64_t bytes = 0;
  switch (bits_per_pixel) {
    case 1: bytes = (w + 7) / 8; break;
    case 2: bytes = (w + 3) / 4; break;
    case 4: bytes = (w + 1) / 2; break;
    default: bytes = w * (bits_per_pixel / 8); break;
  }
  bytes = (bytes + 3) & ~int64_t{3};
  return bytes > 0xFFFF ? -1 : static_cast<int32_t>(bytes);
}

// Gives the byte that holds the column, so below 8 bits several columns share one: column 10 at 1
// bit is in byte 1. A negative column counts as 0.
uint32_t bitmap_column_offset(const BitMap& bm, int column) {
  uint32_t c = static_cast<uint32_t>(std::max(column, 0));
  switch (bm.BitsPerPixel) {
    case 1: return c / 8;
    case 2: return c / 4;
    case 4: return c / 2;
    default: return c * static_cast<uint32_t>(bm.BitsPerPixel / 8);
  }
}

// Fills in the layout fields; no storage is taken or released here.
void bitmap_init(BitMap& bm, int width, int height, int bits_per_pixel) {
  bm.Width = static_cast<int16_t>(width);
  bm.Height = static_cast<int16_t>(height);
  bool depth_ok = supported_depth(bits_per_pixel);
  // An unsupported depth is recorded as 32 but does not count as fitting, so the row and image
  // sizes become 0.
  bm.BitsPerPixel = static_cast<int16_t>(depth_ok ? bits_per_pixel : 32);
  int32_t row = bitmap_row_bytes(bm.Width, bm.BitsPerPixel);
  // Comparing with the arguments catches sizes that do not fit 16 bits: a width of 40000 is stored
  // as -25536.
  bool fits = depth_ok && row >= 0 && bm.Height >= 0 && bm.Width == width && bm.Height == height;
  bm.BytesPerLine = fits ? static_cast<uint16_t>(row) : 0;
  bm.Size = fits ? static_cast<uint32_t>(bm.Height) * bm.BytesPerLine : 0;
  bm.Flags &= static_cast<uint16_t>(~kInitClearedFlags);
  bm.Colors = colors_for_depth(bm.BitsPerPixel);
  bm.RowOffset = 0;
  bm.CurrentRow = 0;
  bm.XPosition = 0;
  bm.YPosition = 0;
  bm.Origin = ORIGIN_TOP_LEFT;
}

// Checks that the record agrees with itself: row bytes must follow from width and depth, and Size
// from height and row bytes. A record that fails loses its storage flags and can no longer be read
// or written.
void bitmap_validate(BitMap& bm) {
  int32_t row = bitmap_row_bytes(bm.Width, bm.BitsPerPixel);
  bool valid = known_format(bm.Format) && supported_depth(bm.BitsPerPixel) && row >= 0 && bm.BytesPerLine == row &&
               bm.Height >= 0 && bm.Size == static_cast<uint32_t>(bm.Height) * bm.BytesPerLine;
  if (!valid) bm.Flags &= static_cast<uint16_t>(~(kStorageFlags | BMF_DIRECT));
}

// Returns the number of bytes moved or an error code. The file-backed flag is looked at before the
// other storage flags.
int bitmap_read_pixels(BitMap& bm, void* buffer, int row, int column, int count) {
  bool file_backed = bm.Flags & BMF_FILE_BACKED;
  // A file-backed image steps by the rows of its source file, which may be shorter than the stored
  // ones.
  uint32_t step = file_backed ? uint32_t{bm.FileBytesPerLine} : bm.BytesPerLine;
  RowRequest r;
  if (ErrorCode result = start_access(bm, row, column, count, step, r); result != ERR_OK) return result;
  uint16_t handle = static_cast<uint16_t>(bm.Handle);
  if (file_backed) return file_backed_read(bm, buffer, r);
  if (bm.Flags & BMF_CONVENTIONAL) {
    std::memcpy(buffer, bm.Memory + r.first(), r.count);
    return static_cast<int>(r.count);
  }
  if (bm.Flags & BMF_EMS) {
    int status = storage_ems_fetch_line(buffer, handle, r.column_offset, row, r.count, bm.BytesPerLine);
    // The EMS call gives a status, 0 for success, which is turned into a byte count; the XMS
    // result below is passed on unchanged.
    return status == 0 ? static_cast<int>(r.count) : ERR_READ;
  }
  if (bm.Flags & BMF_XMS) return storage_xms_fetch_line(buffer, handle, r.column_offset, row, r.count, bm.BytesPerLine);
  if (bm.Flags & BMF_DISK) return disk_read(bm, buffer, r);
  return ERR_NO_MEMORY;
}

// Follows the same branches as the read, but refuses file-backed images, whose source file is not
// to be changed.
int bitmap_write_pixels(BitMap& bm, const void* buffer, int row, int column, int count) {
  // Checked first so that the row state keeps the source file's row step.
  if (bm.Flags & BMF_FILE_BACKED) return ERR_UNSUITABLE;
  RowRequest r;
  if (ErrorCode result = start_access(bm, row, column, count, bm.BytesPerLine, r); result != ERR_OK) return result;
  uint16_t handle = static_cast<uint16_t>(bm.Handle);
  if (bm.Flags & BMF_CONVENTIONAL) {
    std::memcpy(bm.Memory + r.first(), buffer, r.count);
    return static_cast<int>(r.count);
  }
  if (bm.Flags & BMF_EMS) {
    int status = storage_ems_store_line(buffer, handle, r.column_offset, row, r.count, bm.BytesPerLine);
    return status == 0 ? static_cast<int>(r.count) : ERR_WRITE;
  }
  if (bm.Flags & BMF_XMS) return storage_xms_store_line(buffer, handle, r.column_offset, row, r.count, bm.BytesPerLine);
  if (bm.Flags & BMF_DISK) return disk_write(bm, buffer, r);
  return ERR_NO_MEMORY;
}

// count is in bytes from the start of the row; a count beyond BytesPerLine is cut to it.
int bitmap_get_row(BitMap& bm, void* buffer, int row, int count) {
  return bitmap_read_pixels(bm, buffer, row, 0, count);
}
int bitmap_put_row(BitMap& bm, const void* buffer, int row, int count) {
  return bitmap_write_pixels(bm, buffer, row, 0, count);
}
int bitmap_get_row_at(BitMap& bm, void* buffer, int row, int column, int count) {
  return bitmap_read_pixels(bm, buffer, row, column, count);
}
int bitmap_put_row_at(BitMap& bm, const void* buffer, int row, int column, int count) {
  return bitmap_write_pixels(bm, buffer, row, column, count);
}

// Gives an address only for conventional memory, null otherwise. The caller keeps row and column
// inside the image, as neither is compared with its size.
uint8_t* bitmap_pixel_address(const BitMap& bm, int row, int column) {
  if (!(bm.Flags & BMF_CONVENTIONAL) || bm.Memory == nullptr) return nullptr;
  return bm.Memory + static_cast<uint32_t>(row) * bm.BytesPerLine + bitmap_column_offset(bm, column);
}

ErrorCode storage_cache_write_back(int handle, int32_t position, const uint8_t* cache, uint16_t count) {
  if (file_seek(handle, position, FILE_SEEK_START) != position) return ERR_SEEK;
  // A short write counts as a failure, and flush_cache then keeps the window dirty.
  return file_write(handle, cache, count) == count ? ERR_OK : ERR_WRITE;
}

void bitmap_copy_record(BitMap& destination, const BitMap& source) {
  if (&destination != &source) destination = source;
}

// Positions are kept in 16 bits, so x and y must lie between -32768 and 32767 to be kept
// unchanged.
void bitmap_set_position(BitMap& bm, int x, int y) {
  bm.XPosition = static_cast<int16_t>(x);
  bm.YPosition = static_cast<int16_t>(y);
}
