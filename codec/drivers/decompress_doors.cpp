/*
 * Sets up codec_driver for one kind of output and runs the decompress driver on it. Each door
 * calls codec_decompress_init first, then checks the kind, sets its flags and, for file output,
 * fills a FileDoor for run_file_door. Deep formats are streamed to the file while the image is
 * decoded; palette formats are decoded into a work BitMap, reduced to few colours if need be, and
 * then saved. The row writer adapters share one placement record, so one streamed file can be
 * written at a time.
 */
#include "codec/drivers/decompress_doors.h"

#include "codec/drivers/codec_driver_state.h"
#include "codec/drivers/codec_run.h"
#include "codec/drivers/decompress_driver.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/optimize.h"
#include "core/storage.h"
#include "formats/bmp/bmp_writer.h"
#include "formats/gif/gif_writer.h"
#include "formats/pcx/pcx_writer.h"
#include "formats/tga/tga_writer.h"
#include "formats/tiff/tiff_writer.h"

namespace {

constexpr StreamPlacement& stream_placement = codec_run.placement;

// The file position the writer's open leaves is taken as the start of the row data, so nothing may
// be written between that open and this call. The handle is passed through on success.
int placement_open(int handle, int height, int step, uint32_t row_bytes) {
  const int32_t start = file_seek(handle, 0, FILE_SEEK_CURRENT);
  if (start < 0) return ERR_SEEK;
  stream_placement = {start, row_bytes, height, step, 0};
  return handle;
}

template <typename WriteRows>
ErrorCode placement_write(int handle, const uint8_t* rows, int count, WriteRows write_rows) {
  // Rows in file order go out in one call. Otherwise each row is placed by a seek, counted from
  // the far end: with height 480 and 1920 bytes per row, the first row to arrive goes to
  // data_start + 479 * 1920 = data_start + 919680, and the next one 1920 bytes before it.
  StreamPlacement& s = stream_placement;
  // Rows past the declared height are refused, which also keeps the computed offset from falling
  // before data_start.
  if (count < 0 || s.next + count > s.height) return ERR_WRITE;
  if (s.step > 0) {
    s.next += count;
    return write_rows(handle, rows, count);
  }
  for (int i = 0; i < count; ++i, ++s.next) {
    // The product is formed in 64 bits because it can pass the 32-bit range that file_seek takes.
    const int64_t at = s.data_start + int64_t{s.height - 1 - s.next} * s.row_bytes;
    if (at > INT32_MAX || file_seek(handle, static_cast<int32_t>(at), FILE_SEEK_START) != at) return ERR_SEEK;
    if (ErrorCode r = write_rows(handle, rows + size_t{s.row_bytes} * i, 1); r != ERR_OK) return r;
  }
  return ERR_OK;
}

// The 8-bit writers of the file doors.
using SaveFn = ErrorCode (*)(const char* path, BitMap& bm);

// What differs from door to door. A streamed door needs no save step; the three row callbacks stay
// null unless a row writer makes the file.
struct FileDoor {
  RowWriterOpenFn open = nullptr;
  RowWriterWriteRowsFn write_rows = nullptr;
  RowWriterCloseFn close = nullptr;
  bool streamed = false;  // the driver made the whole file
  int colors = 256;       // of the reduction before an 8-bit writer
  SaveFn save = nullptr;
};

// The 24-bit work BitMap of an 8-bit output becomes an indexed one.
ErrorCode reduce_work(BitMap& work, int colors) {
  work.ColorOrder = COLOR_ORDER_BGR;
  BitMap reduced;
  const ErrorCode rc = optimize_bitmap(work, reduced, 0, colors);
  if (rc != ERR_OK) return rc;
  // The deep pixels are released only after the reduction has succeeded, so on failure work still
  // holds them for its owner to free.
  bitmap_free(work);
  bitmap_copy_record(work, reduced);
  return ERR_OK;
}

// The work BitMap belongs to this function and is freed on success and failure alike. For a
// streamed door a successful decode is the whole job.
ErrorCode run_file_door(const char* source, const char* target, const FileDoor& door) {
  CodecDriverState& d = codec_driver;
  BitMap work;
  ErrorCode r = codec_decompress_file(source, target, &work, door.open, door.write_rows, door.close);
  if (r == ERR_OK && !door.streamed) {
    // Rows stored as indexes into the file's own palette are saved as they are; other rows are
    // deep pixels and must be reduced first.
    const bool indexed = d.stored_palette_used && d.indexed_output;
    r = indexed ? ERR_OK : reduce_work(work, door.colors);
    // The driver stored the rows from the last row upwards.
    work.Origin = d.file_top_down ? ORIGIN_BOTTOM_LEFT : ORIGIN_TOP_LEFT;
    if (r == ERR_OK) r = door.save(target, work);
  }
  bitmap_free(work);
  return r;
}

ErrorCode save_tga8(const char* path, BitMap& bm) { return tga_save(path, bm, 8); }
ErrorCode save_pcx8(const char* path, BitMap& bm) { return pcx_save(path, bm, 8); }
ErrorCode save_gif8(const char* path, BitMap& bm) { return gif_save(path, bm, 8); }

// An 8-bit file written from a decoded BitMap.
ErrorCode decompress_to_palette_file(const char* source, const char* target, bool kind_fits, TargetKind target_kind,
                                     SaveFn save) {
  // This begins a new run and writes defaults such as target_kind, so the settings below would be
  // lost if they came before it.
  if (ErrorCode r = codec_decompress_init(source); r != ERR_OK) return r;
  if (!kind_fits) return ERR_OUTPUT_KIND;
  codec_driver.to_bitmap = true;
  codec_driver.target_kind = target_kind;
  FileDoor door;
  door.save = save;
  return run_file_door(source, target, door);
}
ErrorCode save_tif8(const char* path, BitMap& bm) { return tif_save(path, bm, 8); }
ErrorCode save_bmp(const char* path, BitMap& bm) {
  return bmp_save(path, bm, codec_driver.bmp_bits, decompress_bmp_kind);
}

}  // namespace

int decompress_bmp_open_cb(const char* path, int width, int height, int, const uint8_t*, int row_step) {
  const int handle = bmp_writer_open(path, width, height, decompress_bmp_kind);
  // A handle of zero or less is the writer's failure and goes back unchanged, with no placement
  // recorded.
  return handle <= 0 ? handle : placement_open(handle, height, row_step, bmp_writer_state.row_bytes);
}

ErrorCode decompress_bmp_write_rows_cb(int handle, const uint8_t* rows, int count, int) {
  return placement_write(handle, rows, count, bmp_writer_write_rows);
}

void decompress_bmp_close_cb(int handle) { bmp_writer_close(handle); }

int decompress_tif_open_cb(const char* path, int width, int height, int bits, const uint8_t* palette, int row_step) {
  const int handle = tif_writer_open(path, width, height, bits, palette, row_step);
  return handle <= 0 ? handle : placement_open(handle, height, row_step, tif_writer_row_bytes);
}

ErrorCode decompress_tif_write_rows_cb(int handle, const uint8_t* rows, int count, int bits) {
  return placement_write(handle, rows, count,
                         [bits](int h, const uint8_t* r, int n) { return tif_writer_write_rows(h, r, n, bits); });
}

void decompress_tif_close_cb(int handle) { tif_writer_close(handle); }

ErrorCode decompress_to_tga(const char* source, const char* target, int16_t kind) {
  if (ErrorCode r = codec_decompress_init(source); r != ERR_OK) return r;
  if (kind < OUTPUT_TGA8 || kind > OUTPUT_TGA32) return ERR_OUTPUT_KIND;
  CodecDriverState& d = codec_driver;
  // Indexed by kind. The 8-bit kind decodes to 3 bytes per pixel because its colours are reduced
  // afterwards.
  static constexpr int16_t kBytes[] = {3, 2, 3, 4};
  d.out_bytes_per_pixel = kBytes[kind];
  FileDoor door;
  // The deep kinds leave to_bitmap unset, which makes the driver send the rows to its own TGA
  // file.
  door.streamed = kind != OUTPUT_TGA8;
  door.save = save_tga8;
  if (kind == OUTPUT_TGA8) {
    d.tga_depth = 1;
    d.to_bitmap = true;
  }
  return run_file_door(source, target, door);
}

ErrorCode decompress_to_pcx(const char* source, const char* target, int16_t kind) {
  return decompress_to_palette_file(source, target, kind == OUTPUT_PCX, TARGET_KIND_PCX, save_pcx8);
}

ErrorCode decompress_to_gif(const char* source, const char* target, int16_t kind) {
  return decompress_to_palette_file(source, target, kind == OUTPUT_GIF, TARGET_KIND_GIF, save_gif8);
}

ErrorCode decompress_to_bmp(const char* source, const char* target, int16_t kind) {
  if (ErrorCode r = codec_decompress_init(source); r != ERR_OK) return r;
  int16_t bits = 0;
  switch (kind) {
    case OUTPUT_BMP4:
    case OUTPUT_PM4: bits = 4; break;
    case OUTPUT_BMP8:
    case OUTPUT_PM8: bits = 8; break;
    case OUTPUT_BMP24:
    case OUTPUT_PM24: bits = 24; break;
    default: return ERR_OUTPUT_KIND;
  }
  CodecDriverState& d = codec_driver;
  d.to_bitmap = true;
  d.target_kind = TARGET_KIND_BMP;
  d.bmp_bits = bits;
  // The OS/2 kinds are numbered 104, 108 and 124, so a test against 100 tells them from the
  // Windows ones. The value must be set before the run, since both the streamed open and save_bmp
  // read it.
  decompress_bmp_kind = kind >= 100 ? BMP_KIND_OS2 : BMP_KIND_WINDOWS;
  FileDoor door;
  door.streamed = bits == 24;
  if (door.streamed) {
    door.open = decompress_bmp_open_cb;
    door.write_rows = decompress_bmp_write_rows_cb;
    door.close = decompress_bmp_close_cb;
  }
  // Only the two palette depths use this count: 4 bits hold 16 colours, 8 bits hold 256.
  door.colors = bits == 4 ? 16 : 256;
  door.save = save_bmp;
  return run_file_door(source, target, door);
}

ErrorCode decompress_to_tif(const char* source, const char* target, int16_t kind) {
  if (ErrorCode r = codec_decompress_init(source); r != ERR_OK) return r;
  if (kind != OUTPUT_TIF8 && kind != OUTPUT_TIF24) return ERR_OUTPUT_KIND;
  CodecDriverState& d = codec_driver;
  d.to_bitmap = true;
  d.target_kind = TARGET_KIND_TIFF;
  d.writer_bits = kind == OUTPUT_TIF8 ? 8 : 24;
  FileDoor door;
  door.streamed = kind == OUTPUT_TIF24;
  if (door.streamed) {
    door.open = decompress_tif_open_cb;
    door.write_rows = decompress_tif_write_rows_cb;
    door.close = decompress_tif_close_cb;
  }
  door.save = save_tif8;
  return run_file_door(source, target, door);
}

ErrorCode decompress_to_bitmap(const char* source, BitMap* bm, int16_t code) {
  if (ErrorCode r = codec_decompress_init(source); r != ERR_OK) return r;
  CodecDriverState& d = codec_driver;
  d.to_bitmap = true;
  // A BitMap that already has storage keeps it, so its own depth decides between deep and palette
  // decoding. One without storage takes the depth from code.
  if ((bm->Flags & BMF_ALLOCATED) != 0) {
    if (code != DECOMPRESS_DEPTH_8 && code != DECOMPRESS_DEPTH_24) return ERR_DEPTH_MISMATCH;
    d.keep_storage = true;
    if (bm->BitsPerPixel == 24) {
      d.decode24 = true;
    } else if (bm->BitsPerPixel == 8) {
      d.decode24 = false;
    } else {
      return ERR_DEPTH_MISMATCH;
    }
  } else {
    d.decode24 = code == DECOMPRESS_DEPTH_24;
  }
  const ErrorCode r = codec_decompress_file(source, nullptr, bm, nullptr, nullptr, nullptr);
  if (r != ERR_OK) return r;
  // A palette image was asked for but no stored palette was used, so the decoded pixels are deep
  // and are reduced to 256 colours here.
  if (!d.decode24 && !d.stored_palette_used) {
    if (ErrorCode rc = reduce_work(*bm, 256); rc != ERR_OK) return rc;
  }
  bm->Origin = d.file_top_down ? ORIGIN_BOTTOM_LEFT : ORIGIN_TOP_LEFT;
  return ERR_OK;
}
