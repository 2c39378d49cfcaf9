/*
 * Prepares a source image for the compress driver and leaves the run's choices in codec_driver.
 * The order of steps matters: codec_set_format begins the record, identification writes the
 * source's depth into it, and row order and file kind follow before the driver reads them. Pixels
 * then take one of two routes: through the shared compression source opened here, or, for deeper
 * TGA files, straight from the file by the driver. A shared source opened from a file is closed by
 * the driver, or here when the palette step fails before the driver is called.
 */
#include "codec/drivers/compress_doors.h"

#include <array>

#include "codec/drivers/codec_driver_state.h"
#include "codec/drivers/compress_driver.h"
#include "codec/containers/compressed_identify.h"
#include "codec/containers/korv_format.h"
#include "codec/containers/output_format.h"
#include "codec/drivers/compress_settings.h"
#include "core/errors.h"
#include "core/file_headers.h"
#include "core/file_io.h"
#include "core/fileinfo.h"
#include "formats/bmp/bmp.h"
#include "formats/compress_source.h"
#include "formats/gif/gif.h"
#include "formats/pcx/pcx.h"
#include "formats/source_palette.h"
#include "formats/tga/tga.h"
#include "formats/tiff/tiff_reader.h"

namespace {

using Opener = SourceOpen (*)(const char* path, int* width, int* height, StorePrefs prefs, int orientation,
                              uint8_t* grey);
using Palette = std::array<uint8_t, KORV_PALETTE_BYTES>;

constexpr int kSourceTopFirst = 0;
// The source kinds the doors hand to the driver, which tells a TGA file it
// reads itself (CODEC_TYPE_TGA) from every shared source.
constexpr CodecFileType kLoadedTgaKind = CODEC_TYPE_TIFF;
// The driver compares the kind with CODEC_TYPE_TGA alone, so a GIF value here simply leads it to
// the shared source.
constexpr CodecFileType kBmpKind = CODEC_TYPE_GIF;
constexpr CodecFileType kBitmapKind = CODEC_TYPE_GIF;

bool is_jfif_container(int16_t format) {
  return format == COMPRESS_FORMAT_JFIF || format == COMPRESS_FORMAT_KORV1JFIF || format == COMPRESS_FORMAT_KORV2JFIF;
}

bool is_jtif_container(int16_t format) {
  return format == COMPRESS_FORMAT_JTIF || format == COMPRESS_FORMAT_KORV1JTIF || format == COMPRESS_FORMAT_KORV2JTIF;
}

// JFIF scans are fed top line first; KORV and JTIF keep the bottom line first.
int source_row_order() {
  // Reads the format from codec_driver, so it gives a useful answer only after codec_set_format.
  // It also records top_down, which the driver passes on to the header it builds; calling it just
  // for its result would still change the run.
  if (!is_jfif_container(codec_driver.format)) return kSourceBottomFirst;
  codec_driver.top_down = true;
  return kSourceTopFirst;
}

// What an opener reports back. A nonzero grey means the rows are grey levels, one byte per pixel.
struct OpenedSource {
  int width = 0;
  int height = 0;
  uint8_t grey = 0;
};

// Width in the low half, height in the high half, as the driver takes them apart: 640 by 480
// becomes 0x01E00280. Both must fit 16 bits.
uint32_t packed_size(const OpenedSource& s) {
  return static_cast<uint32_t>(s.width & 0xFFFF) | static_cast<uint32_t>(s.height & 0xFFFF) << 16;
}

// The opener's result as a front door reports it.
ErrorCode open_result(SourceOpen result) {
  switch (result) {
    case SOURCE_OPENED: return ERR_OK;
    case SOURCE_UNSUITABLE: return ERR_UNSUITABLE;
    default: return ERR_OPEN_SOURCE;
  }
}

// Opens a file through its opener, computes the palette to store, and runs the driver.
ErrorCode compress_opened_file(Opener opener, const char* source_path, const char* target_path, CodecFileType file_kind,
                               int row_order) {
  codec_driver.file_kind = file_kind;
  OpenedSource s;
  const ErrorCode opened = open_result(opener(source_path, &s.width, &s.height, STORE_EXTENDED, row_order, &s.grey));
  if (opened != ERR_OK) return opened;
  // Grey levels need no palette: the driver codes them as one component, or for JTIF widens each
  // to equal B, G and R. This must be settled before the driver starts, since no_palette also
  // decides what its header says.
  if (s.grey != 0) codec_driver.no_palette = true;
  Palette palette{};
  if (!codec_driver.no_palette) {
    const ErrorCode r = optimize_palette_of_source(palette.data());
    if (r != ERR_OK) {
      // The driver closes the source at the end of its run, but this return never reaches it.
      compress_source_close();
      return r;
    }
  }
  // The final 0 leaves the source to the driver, which closes it whether the run succeeds or
  // fails.
  return codec_compress_file(source_path, target_path, palette.data(), packed_size(s), s.grey, 0);
}

// Format set-up and the source's kind: ERR_OK, or the code to return.
ErrorCode start_door(const char* source_path, CodecFileType own_kind, int16_t format, int16_t qfactor,
                     int16_t save_palette) {
  // Set-up goes first because it begins the driver record afresh, while identification writes
  // width, height and depth into that same record.
  const ErrorCode r = codec_set_format(format, qfactor, save_palette);
  if (r != ERR_OK) return r;
  return codec_identify_file(source_path) == own_kind ? ERR_OK : ERR_BAD_FORMAT;
}

// own_kind is what the file must be identified as; file_kind is what the driver is told. They
// differ for BMP. The row order is worked out only after start_door, when the format is in place.
ErrorCode compress_file_door(const char* source_path, const char* target_path, int16_t format, int16_t qfactor,
                             int16_t save_palette, CodecFileType own_kind, Opener opener, CodecFileType file_kind) {
  const ErrorCode r = start_door(source_path, own_kind, format, qfactor, save_palette);
  if (r != ERR_OK) return r;
  return compress_opened_file(opener, source_path, target_path, file_kind, source_row_order());
}

// False when the file cannot be opened or is shorter than a header. The TGA door then skips its
// header tests and leaves the failure to the later steps.
bool read_tga_header(const char* path, TgaHeader* header) {
  const int handle = file_open(path, FILE_READ_ONLY, FILE_PERM_READ);
  if (handle <= 0) return false;
  const bool whole = file_read(handle, header, sizeof *header) == sizeof *header;
  file_close(handle);
  return whole;
}

// A run-length TGA stored bottom line first cannot be streamed top line
// first, so a JFIF scan takes it through storage; so does a grey file,
// whose 16-bit pixels hold grey and alpha.
bool tga_needs_storage(const TgaHeader& header) {
  if (fileinfo_tga_bits(header) == 8) return true;
  // Types above 8 are run-length coded, and a masked descriptor below 0x20 means bottom line
  // first: 0x08 gives 0 and needs storage, 0x28 gives 0x20 and can be streamed. Uncompressed
  // bottom-first files need no storage, because their rows have a fixed size and the driver can
  // seek backwards through them.
  return is_jfif_container(codec_driver.format) && header.image_type > 8 && (header.descriptor & 0x30) < 0x20;
}

}  // namespace

// Chooses between the two routes: 8-bit files and those tga_needs_storage picks out go through the
// shared source, the rest are read by the driver from the path.
ErrorCode compress_tga_file(const char* source_path, const char* target_path, int16_t format, int16_t qfactor,
                            int16_t save_palette) {
  const ErrorCode r = start_door(source_path, CODEC_TYPE_TGA, format, qfactor, save_palette);
  if (r != ERR_OK) return r;
  TgaHeader header{};
  const bool whole = read_tga_header(source_path, &header);
  // Tested before either route is taken, so an unknown image type ends the door before the output
  // file is created.
  if (whole && !fileinfo_tga_type_known(header)) return ERR_TGA_TYPE;
  if (codec_driver.src_bits == 8 || (whole && tga_needs_storage(header)))
    return compress_opened_file(tga_compress_source_open, source_path, target_path, kLoadedTgaKind, source_row_order());
  // Deeper files are read by the driver itself.
  codec_driver.file_kind = CODEC_TYPE_TGA;
  Palette palette{};
  if (!codec_driver.no_palette) {
    const ErrorCode p = optimize_palette_of_file(source_path, 6, 0, 0, 4, 0, 0, palette.data());
    // No shared source was opened on this route, so there is nothing to close here.
    if (p != ERR_OK) return p;
  }
  // Size and grey are 0 because the driver reads the dimensions from the TGA header itself.
  return codec_compress_file(source_path, target_path, palette.data(), 0, 0, 0);
}

ErrorCode compress_pcx_file(const char* source_path, const char* target_path, int16_t format, int16_t qfactor,
                            int16_t save_palette) {
  return compress_file_door(source_path, target_path, format, qfactor, save_palette, CODEC_TYPE_PCX,
                            pcx_compress_source_open, CODEC_TYPE_PCX);
}

// The file must be identified as BMP, yet the driver receives kBmpKind.
ErrorCode compress_bmp_file(const char* source_path, const char* target_path, int16_t format, int16_t qfactor,
                            int16_t save_palette) {
  return compress_file_door(source_path, target_path, format, qfactor, save_palette, CODEC_TYPE_BMP,
                            bmp_compress_source_open, kBmpKind);
}

ErrorCode compress_gif_file(const char* source_path, const char* target_path, int16_t format, int16_t qfactor,
                            int16_t save_palette) {
  return compress_file_door(source_path, target_path, format, qfactor, save_palette, CODEC_TYPE_GIF,
                            gif_compress_source_open, CODEC_TYPE_GIF);
}

ErrorCode compress_tif_file(const char* source_path, const char* target_path, int16_t format, int16_t qfactor,
                            int16_t save_palette) {
  // Has to precede the top_down setting below, which the fresh driver record would otherwise wipe
  // out.
  const ErrorCode r = start_door(source_path, CODEC_TYPE_TIFF, format, qfactor, save_palette);
  if (r != ERR_OK) return r;
  // The TIFF source always delivers the top line first.
  codec_driver.top_down = true;
  // Does not use source_row_order: top_down is true here for every format, and only the order
  // handed to the opener depends on the container, top first for JTIF and bottom first for the
  // others.
  const int order = is_jtif_container(format) ? kSourceTopFirst : kSourceBottomFirst;
  return compress_opened_file(tif_compress_source_open, source_path, target_path, CODEC_TYPE_TIFF, order);
}

// There is no file to identify, so only the format is set up before the BitMap is opened as the
// shared source.
ErrorCode compress_bitmap(BitMap& bm, const char* target_path, int16_t format, int16_t qfactor, int16_t save_palette) {
  const ErrorCode r = codec_set_format(format, qfactor, save_palette);
  if (r != ERR_OK) return r;
  codec_driver.file_kind = kBitmapKind;
  OpenedSource s;
  const ErrorCode opened =
      open_result(compress_bitmap_source_open(bm, &s.width, &s.height, STORE_EXTENDED, source_row_order(), &s.grey));
  if (opened != ERR_OK) return opened;
  if (s.grey != 0) codec_driver.no_palette = true;
  Palette palette{};
  if (!codec_driver.no_palette) {
    const ErrorCode p = optimize_palette_of_source(palette.data());
    // Unlike the file doors, this one returns without closing the source, in keeping with the
    // owner value passed below.
    if (p != ERR_OK) return p;
  }
  // The null path tells the driver there is no file to read, and the owner value 1 stops it from
  // closing the source when the run ends.
  return codec_compress_file(nullptr, target_path, palette.data(), packed_size(s), s.grey, 1);
}
