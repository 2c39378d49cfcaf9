/*
 * Delivers the rows of a TIFF image one at a time from strips in any of four storage forms.
 * tif_strips_begin sizes the buffers for the largest strip and must succeed before
 * tif_strips_read_row is called. Uncompressed rows are read straight from the file. Otherwise a
 * strip is loaded whole when the strip number changes: LZW and fax strips are decoded at once into
 * the output buffer, while PackBits rows are decoded one by one from a moving cursor. Rows the
 * data does not reach come out as zero bytes, not as an error.
 */
#include "formats/tiff/tiff_strips.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "core/errors.h"
#include "core/file_io.h"
#include "formats/tiff/tiff_packbits.h"
#include "formats/tiff/tiff_predictor.h"

namespace {

uint32_t strip_offset(const TiffIfdInfo& info, uint32_t k) {
  return k < info.strip_offsets_count ? info.strip_offsets[k] : 0;
}

// Reads count bytes at offset, as many as the file holds; the rest is 0.
void read_at(int handle, uint32_t offset, uint32_t file_size, uint8_t* out, uint32_t count) {
  uint32_t got = 0;
  if (offset < file_size && file_seek(handle, static_cast<int32_t>(offset), FILE_SEEK_START) == int32_t(offset)) {
    const uint32_t want = std::min(count, file_size - offset);
    while (got < want) {
      const uint16_t piece = file_read(handle, out + got, static_cast<uint16_t>(std::min<uint32_t>(want - got, 32768)));
      if (piece == 0) break;
      got += piece;
    }
  }
  std::memset(out + got, 0, count - got);
}

uint64_t decoded_strip_bytes(const TiffStripReader& r) { return uint64_t{r.rows_per_strip} * r.line_bytes; }

ErrorCode begin_lzw(TiffStripReader& r) {
  // Every code of a strip fits the list: at least 9 bits each, and the end
  // code. The decoded size does not bound it: Clear codes produce nothing.
  const uint32_t codes = static_cast<uint32_t>(uint64_t{r.input.size()} * 8 / 9 + 1);
  if (!tif_lzw_alloc(codes, &r.lzw_table, &r.lzw_codes, &r.lzw_capacity)) return ERR_NO_MEMORY;
  const int bits = r.info->bits_per_pixel;
  if (r.info->predictor == 2 && (bits == 8 || bits == 24)) {
    // lzw_row takes the presence of this buffer as the sign that differences must be undone.
    r.predicted = platform::HeapBuffer(r.line_bytes);
    if (!r.predicted.ok()) return ERR_NO_MEMORY;
  }
  return ERR_OK;
}

ErrorCode begin_fax(TiffStripReader& r) {
  if (r.info->bits_per_pixel != 1) return ERR_BAD_FORMAT;
  // These pointers lead into r's buffers, so both must be allocated before this point and stay in
  // place afterwards.
  r.fax.output = r.output.data();
  r.fax.input = r.input.data();
  r.fax.bytes_per_line = static_cast<uint16_t>(r.line_bytes);
  r.fax.width = r.info->width;
  return fax_decoder_init(&r.fax);
}

// Reads strip k whole into the input buffer.
void load_strip(TiffStripReader& r, uint32_t k) {
  r.strip = static_cast<int32_t>(k);
  r.cursor = 0;
  // strip_bytes fits the input buffer because tif_strips_begin sized that with the same
  // tif_strip_length.
  r.strip_bytes = k < r.info->strip_offsets_count ? tif_strip_length(*r.info, r.file_size, k) : 0;
  read_at(r.handle, strip_offset(*r.info, k), r.file_size, r.input.data(), r.strip_bytes);
}

// A damaged strip keeps what decoded before the fault, and output past the
// strip's rows is dropped: neither fails the image.
void decode_lzw(TiffStripReader& r) {
  // Clearing first makes rows the decoder does not reach zero instead of leftovers from the
  // previous strip.
  r.output.zero();
  if (r.strip_bytes == 0) return;
  static_cast<void>(tif_lzw_decode_strip(r.input.data(), r.strip_bytes, r.lzw_table, r.lzw_codes, r.lzw_capacity,
                                         static_cast<uint32_t>(decoded_strip_bytes(r)), r.output.data()));
}

// A strip that fails keeps the lines decoded before the failure; the rest stay white.
void decode_fax(TiffStripReader& r, uint32_t first_row) {
  r.output.zero();
  // The last strip may be short: 100 rows at 32 a strip leave 4 lines from row 96. first_row must
  // not exceed the height, or the subtraction wraps.
  const uint32_t lines = std::min(r.rows_per_strip, uint32_t{r.info->height} - first_row);
  r.fax.input_length = r.strip_bytes;
  static_cast<void>(fax_decode_lines(&r.fax, static_cast<int>(lines)));
}

void lzw_row(TiffStripReader& r, uint32_t i, uint8_t* row) {
  // The output buffer keeps the differences as decoded, so a row can be asked for again with the
  // same result.
  const uint8_t* decoded = r.output.data() + size_t{i} * r.line_bytes;
  if (!r.predicted.ok()) {
    std::memcpy(row, decoded, r.line_bytes);
  } else if (r.info->bits_per_pixel == 24) {
    tif_unpredict_rgb(r.info->width, decoded, row);
  } else {
    tif_unpredict_bytes(r.info->width, decoded, row);
  }
}

}  // namespace

TiffStripReader::~TiffStripReader() {
  tif_lzw_free(lzw_table, lzw_codes);
  fax_decoder_free(&fax);
}

uint32_t tif_file_bytes_per_line(const TiffIfdInfo& info) {
  const uint32_t w = info.width;
  switch (info.bits_per_pixel) {
    // Rows end on whole bytes: 10 pixels take 2 bytes at 1 bit, and 5 pixels take 3 bytes at 4
    // bits.
    case 1: return (w + 7) / 8;
    case 4: return (w + 1) / 2;
    default: return w * static_cast<uint32_t>(std::max<int16_t>(info.bits_per_pixel, 0)) / 8;
  }
}

uint32_t tif_rows_per_strip(const TiffIfdInfo& info) {
  const int r = info.rows_per_strip;
  return r >= 1 && r <= info.height ? static_cast<uint32_t>(r) : info.height;
}

uint32_t tif_strip_length(const TiffIfdInfo& info, uint32_t file_size, uint32_t k) {
  const uint32_t offset = strip_offset(info, k);
  if (offset >= file_size) return 0;
  // Without StripByteCounts a strip runs to the end of the file.
  if (info.strip_byte_counts_count == 0) return file_size - offset;
  const uint32_t count = k < info.strip_byte_counts_count ? info.strip_byte_counts[k] : 0;
  // The count is cut at the end of the file: 5000 bytes at offset 9000 of 10000 become 1000.
  return std::min(count, file_size - offset);
}

ErrorCode tif_strips_begin(TiffStripReader& r, int handle, const TiffIfdInfo& info) {
  r.handle = handle;
  // Only the address is kept, so info must outlive the use of r.
  r.info = &info;
  r.line_bytes = tif_file_bytes_per_line(info);
  // At least 1, because tif_strips_read_row divides by it and a height of 0 would give 0.
  r.rows_per_strip = std::max<uint32_t>(tif_rows_per_strip(info), 1);
  const int32_t length = file_length(handle);
  r.file_size = length < 0 ? 0 : static_cast<uint32_t>(length);
  const uint16_t c = info.compression;
  if (c != TIF_COMPRESSION_NONE && c != TIF_COMPRESSION_CCITT_RLE && c != TIF_COMPRESSION_LZW &&
      c != TIF_COMPRESSION_PACKBITS)
    return ERR_TIF_COMPRESSION;
  if (c == TIF_COMPRESSION_NONE) return ERR_OK;
  uint32_t largest = 0;
  for (uint32_t k = 0; k < info.strip_offsets_count; ++k)
    largest = std::max(largest, tif_strip_length(info, r.file_size, k));
  r.input = platform::HeapBuffer(std::max<uint32_t>(largest, 1));
  if (!r.input.ok()) return ERR_NO_MEMORY;
  // PackBits decodes straight into the caller's row and needs no output buffer.
  if (c == TIF_COMPRESSION_PACKBITS) return ERR_OK;
  // decode_lzw passes this size on as 32 bits, so a larger one has to be refused here.
  if (decoded_strip_bytes(r) > UINT32_MAX) return ERR_NO_MEMORY;
  r.output = platform::HeapBuffer(std::max<size_t>(decoded_strip_bytes(r), 1));
  if (!r.output.ok()) return ERR_NO_MEMORY;
  return c == TIF_COMPRESSION_LZW ? begin_lzw(r) : begin_fax(r);
}

void tif_strips_read_row(TiffStripReader& r, uint32_t j, uint8_t* row) {
  const TiffIfdInfo& info = *r.info;
  const uint32_t k = j / r.rows_per_strip, i = j % r.rows_per_strip;
  if (info.compression == TIF_COMPRESSION_NONE) {
    const uint32_t offset = strip_offset(info, k);
    const uint64_t at = uint64_t{offset} + uint64_t{i} * r.line_bytes;
    if (offset == 0 || at >= r.file_size) std::memset(row, 0, r.line_bytes);
    else read_at(r.handle, static_cast<uint32_t>(at), r.file_size, row, r.line_bytes);
    return;
  }
  if (r.strip != static_cast<int32_t>(k)) {
    load_strip(r, k);
    if (info.compression == TIF_COMPRESSION_LZW) decode_lzw(r);
    else if (info.compression == TIF_COMPRESSION_CCITT_RLE) decode_fax(r, k * r.rows_per_strip);
  }
  if (info.compression == TIF_COMPRESSION_PACKBITS) {
    std::memset(row, 0, r.line_bytes);
    // The cursor only moves forward within a strip, so PackBits rows must be read in order from
    // the strip's first. The decoder consumes no more than it is given, which keeps the cursor
    // from passing strip_bytes.
    r.cursor += tif_packbits_decode_row(row, r.line_bytes,
                                        std::span<const uint8_t>(r.input.data() + r.cursor, r.strip_bytes - r.cursor));
  } else if (info.compression == TIF_COMPRESSION_LZW) {
    lzw_row(r, i, row);
  } else {
    std::memcpy(row, r.output.data() + size_t{i} * r.line_bytes, r.line_bytes);
  }
}
