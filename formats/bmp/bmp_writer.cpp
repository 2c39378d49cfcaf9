/*
 * Writes uncompressed BMP files by two routes that share the header code. bmp_save turns a whole
 * BitMap into 4-, 8- or 24-bit rows: save brings the image to the wanted depth, then headers,
 * palette and rows go out in file order. The streaming route opens a 24-bit file, takes finished
 * rows from the caller and keeps the row size in bmp_writer_state between calls. In both, the
 * headers come first and already state the final size, so the row count must match the height
 * given.
 */
#include "formats/bmp/bmp_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "core/errors.h"
#include "core/file_headers.h"
#include "core/file_io.h"
#include "core/line_convert.h"
#include "core/storage.h"
#include "formats/indexed_output.h"
#include "formats/writer_source.h"
#include "platform/memory/heap_buffer.h"

BmpWriterState bmp_writer_state{};

namespace {

// Rows are padded to a multiple of 4 bytes. A width of 5 gives 15 bytes rounded to 16 at 24 bits,
// 5 to 8 at 8 bits, and 3 to 4 at 4 bits.
uint32_t row_bytes_for(int width, int bits) {
  const uint32_t w = static_cast<uint32_t>(width);
  const uint32_t unpadded = bits == 24 ? 3 * w : bits == 8 ? w : (w + 1) / 2;
  return (unpadded + 3) & ~3u;
}

// File header and info header of the kind: ERR_OK or ERR_WRITE.
ErrorCode write_headers(int handle, int width, int height, int bits, int kind, uint32_t row_bytes) {
  const bool windows = kind == BMP_KIND_WINDOWS;
  const uint32_t info_size = windows ? sizeof(BmpInfoHeader) : sizeof(BmpCoreHeader);
  const uint32_t colors = bits <= 8 ? 1u << bits : 0;
  // The pixels start after both headers and the full palette, so save must write exactly this many
  // entries: 16 colours take 64 bytes in a Windows file and 48 in an OS/2 file.
  const uint32_t offset = static_cast<uint32_t>(sizeof(BmpFileHeader) + info_size + colors * (windows ? 4 : 3));
  const uint32_t image_size = row_bytes * static_cast<uint32_t>(height);
  // One block lets both headers go out in a single write. It starts zeroed, so fields not set
  // below are written as 0; for OS/2 only the first info_size bytes of info are written.
  struct {
    BmpFileHeader file;
    BmpInfoHeader info;  // or the core header in its first bytes
  } h{};
  h.file.magic[0] = 'B';
  h.file.magic[1] = 'M';
  h.file.file_size = offset + image_size;
  h.file.data_offset = offset;
  if (windows) {
    h.info.size = info_size;
    h.info.width = width;
    h.info.height = height;
    h.info.planes = 1;
    h.info.bits = static_cast<uint16_t>(bits);
    h.info.image_size = image_size;
  } else {
    BmpCoreHeader core{};
    core.size = info_size;
    core.width = static_cast<uint16_t>(width);
    core.height = static_cast<uint16_t>(height);
    core.planes = 1;
    core.bits = static_cast<uint16_t>(bits);
    std::memcpy(&h.info, &core, sizeof core);
  }
  const uint16_t bytes = static_cast<uint16_t>(sizeof h.file + info_size);
  return file_write(handle, &h, bytes) == bytes ? ERR_OK : ERR_WRITE;
}

// The palette of a 4- or 8-bit file from R, G, B entries: ERR_OK or ERR_WRITE.
ErrorCode write_palette(int handle, const uint8_t* rgb, int count, int kind) {
  const int entry = kind == BMP_KIND_WINDOWS ? 4 : 3;
  // Entries become B, G, R. The fourth byte of a Windows entry keeps the 0 it is filled with here.
  std::vector<uint8_t> out(static_cast<size_t>(count * entry), 0);
  for (int i = 0; i < count; ++i) {
    out[i * entry] = rgb[i * 3 + 2];
    out[i * entry + 1] = rgb[i * 3 + 1];
    out[i * entry + 2] = rgb[i * 3];
  }
  return file_write(handle, out.data(), static_cast<uint16_t>(out.size())) == out.size() ? ERR_OK : ERR_WRITE;
}

void swap_red_blue(uint8_t* row, int width) {
  for (int x = 0; x < width; ++x) std::swap(row[x * 3], row[x * 3 + 2]);
}

// One stored row of the record as 24-bit B, G, R pixels in out.
void row_to_24(const BitMap& bm, uint8_t* row, uint8_t* out) {
  // The row is scratch space: both paths convert it in place before out is filled, so its buffer
  // must hold the widened pixels and not just the stored bytes.
  const int w = bm.Width;
  if (bm.BitsPerPixel <= 8) {
    line_convert_depth(row, 8, bm.BitsPerPixel, static_cast<uint32_t>(w));
    for (int x = 0; x < w; ++x) {
      const uint8_t* e = bm.Palette.data() + row[x] * 3;
      out[x * 3] = e[2];
      out[x * 3 + 1] = e[1];
      out[x * 3 + 2] = e[0];
    }
    return;
  }
  line_convert_pixel_size(row, static_cast<uint32_t>(w), bm.BitsPerPixel / 8, 3);
  std::copy_n(row, 3 * w, out);
  // The file wants blue first, so a record in R, G, B order is swapped; palette entries are turned
  // round in the loop above instead.
  if (bm.ColorOrder == COLOR_ORDER_RGB) swap_red_blue(out, w);
}

// What the file's pixels come from at each depth.
struct RowSource {
  BitMap* record;
  IndexedOutput indexed;  // 4-bit files
};

ErrorCode write_rows(int handle, RowSource& src, int bits, uint32_t row_bytes) {
  // A 4-bit file reads the rows of the image that indexed_output_16 settled on; the other depths
  // read the record itself.
  BitMap& bm = bits == 4 ? *src.indexed.source : *src.record;
  const size_t width = static_cast<size_t>(bm.Width);
  // Four bytes per pixel leave room for the in-place conversions even when the stored line is
  // shorter, as with 1-bit images.
  platform::HeapBuffer row(std::max<size_t>(bm.BytesPerLine, 4 * width) + 4);
  platform::HeapBuffer out(std::max<size_t>(row_bytes, 3 * width) + 4);
  if (!row.ok() || !out.ok()) return ERR_NO_MEMORY;
  const bool top_first = bm.Origin == ORIGIN_TOP_LEFT || bm.Origin == ORIGIN_TOP_RIGHT;
  for (int i = 0; i < bm.Height; ++i) {
    // The file runs from the bottom line up. With 100 rows stored top first, the first row written
    // is stored row 99; bottom-first storage is read straight through.
    const int stored = top_first ? bm.Height - 1 - i : i;
    int got = bitmap_get_row(bm, row.data(), stored, bm.BytesPerLine);
    if (got < 0) return failure_code(got);
    // Clearing the row makes the padding behind the pixels reach the file as zeros.
    out.zero();
    if (bits == 24) {
      row_to_24(bm, row.data(), out.data());
    } else if (bits == 8) {
      line_convert_depth(row.data(), 8, bm.BitsPerPixel, static_cast<uint32_t>(width));
      std::copy_n(row.data(), width, out.data());
    } else {
      indexed_output_row(src.indexed, row.data());
      std::copy_n(row.data(), (width + 1) / 2, out.data());
    }
    if (file_write(handle, out.data(), static_cast<uint16_t>(row_bytes)) != row_bytes) return ERR_WRITE;
  }
  return ERR_OK;
}

// Depth changes come before the headers are written, so a failed reduction ends the save with no
// bytes written. Only 8-bit output of a deeper image uses reduce; 4-bit output gets its 16 colours
// from indexed_output_16, and 24-bit output is converted row by row.
ErrorCode save(int handle, BitMap& bm, int bits, int kind) {
  WriterSource source(bm);
  if (bits == 8 && bm.BitsPerPixel > 8) {
    if (ErrorCode r = source.reduce(); r != ERR_OK) return r;
  }
  RowSource src{&source.record(), {}};
  if (bits == 4) {
    if (ErrorCode r = indexed_output_16(src.indexed, source.record(), 16); r != ERR_OK) return r;
  }
  const uint32_t row_bytes = row_bytes_for(bm.Width, bits);
  if (ErrorCode r = write_headers(handle, bm.Width, bm.Height, bits, kind, row_bytes); r != ERR_OK) return r;
  if (bits == 8) {
    // A copy is used because a 1-bit image gets fixed colours, index 0 black and the rest white,
    // and the record's own palette must stay as it is.
    std::array<uint8_t, 256 * 3> palette = src.record->Palette;
    if (src.record->BitsPerPixel == 1) {
      palette.fill(255);
      std::fill_n(palette.begin(), 3, 0);
    }
    if (ErrorCode r = write_palette(handle, palette.data(), 256, kind); r != ERR_OK) return r;
  } else if (bits == 4) {
    if (ErrorCode r = write_palette(handle, src.indexed.palette.data(), 16, kind); r != ERR_OK) return r;
  }
  return write_rows(handle, src, bits, row_bytes);
}

}  // namespace

ErrorCode bmp_save(const char* path, BitMap& bm, int bits, int kind) {
  if (bits != 4 && bits != 8 && bits != 24) return ERR_UNSUPPORTED;
  if (bits == 24 && bm.BitsPerPixel == 2) return ERR_UNSUPPORTED;
  if (path == nullptr) return ERR_NO_NAME;
  int handle = file_open_output(path, FILE_CREATE_WRITE, FILE_PERM_WRITE);
  if (handle <= 0) return ERR_CREATE;
  // save runs to its end first; its result is then handed to file_commit_result while the handle
  // is still open.
  ErrorCode result = file_commit_result(handle, save(handle, bm, bits, kind));
  file_close(handle);
  return result;
}

// The caller must close the handle returned on success; when the headers cannot be written it is
// closed here.
int bmp_writer_open(const char* path, int width, int height, int kind) {
  if (path == nullptr) return ERR_NO_NAME;
  int handle = file_open_output(path, FILE_CREATE_WRITE, FILE_PERM_WRITE);
  if (handle <= 0) return ERR_CREATE;
  bmp_writer_state.width = width;
  bmp_writer_state.row_bytes = row_bytes_for(width, 24);
  if (write_headers(handle, width, height, 24, kind, bmp_writer_state.row_bytes) != ERR_OK) {
    file_close(handle);
    return ERR_WRITE;
  }
  return handle;
}

ErrorCode bmp_writer_write_rows(int handle, const uint8_t* rows, int count) {
  // The product is taken in 64 bits, and a negative count becomes 0 and writes nothing. The total
  // is cut into pieces because file_write takes a 16-bit count: 100 rows at width 640 are 192000
  // bytes, written as five pieces of 32768 and one of 28160.
  uint64_t left = uint64_t{bmp_writer_state.row_bytes} * static_cast<uint64_t>(std::max(count, 0));
  while (left > 0) {
    const uint16_t piece = static_cast<uint16_t>(std::min<uint64_t>(left, 32768));
    if (file_write(handle, rows, piece) != piece) return ERR_WRITE;
    rows += piece;
    left -= piece;
  }
  return ERR_OK;
}

// Closing does not commit, so file_commit has to come first. Clearing the state sets the row size
// to 0, and a write after this would send nothing.
void bmp_writer_close(int handle) {
  file_close(handle);
  bmp_writer_state = {};
}
