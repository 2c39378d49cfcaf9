/*
 * Writes an image as an uncompressed TIFF in one pass: a single memory block holds everything
 * before the pixels, and the rows follow it in file order. tif_plan_strips divides the image into
 * strips; the block and the row loop of tif_save each compute the plan from the same sizes, so
 * they agree. tif_save converts rows from a BitMap, while tif_writer_open and
 * tif_writer_write_rows take rows already in file form and share the row size through a global.
 * The byte counts go out before the first pixel, so the rows written afterwards must add up to the
 * announced height.
 */
#include "formats/tiff/tiff_writer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/byte_order.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/line_convert.h"
#include "core/tiff_directory.h"
#include "formats/writer_source.h"
#include "platform/memory/heap_buffer.h"

// Set by tif_writer_open and read by tif_writer_write_rows. The program has one such value, so
// opening a second writer also changes the row size used for the first.
uint16_t tif_writer_row_bytes = 0;

namespace {

// The 10 bytes are the 8-byte file header and the directory's 2-byte entry count; the color map is
// 3 x 256 values of 2 bytes.
constexpr uint32_t kHeaderBytes = 10, kEntryBytes = 12, kColorMapBytes = 1536;
constexpr uint32_t kResolutionBytes = 16, kSampleBitsBytes = 6;

// The weights add up to 1000, so grey level g gives 1000 x g and the largest result is 255000.
uint32_t luminance(const uint8_t* rgb) { return 299u * rgb[0] + 587u * rgb[1] + 114u * rgb[2]; }

bool is_grey_ramp(const uint8_t* palette) {
  for (int i = 0; i < 256; ++i)
    if (palette[3 * i] != i || palette[3 * i + 1] != i || palette[3 * i + 2] != i) return false;
  return true;
}

TiffPhotometric photometric(int bits, const uint8_t* palette) {
  if (bits == 24) return TIFF_RGB;
  // The comparison is strict: two entries of equal luminance give WhiteIsZero, as a missing
  // palette does.
  if (bits == 1)
    return palette != nullptr && luminance(palette) < luminance(palette + 3) ? TIFF_BLACK_IS_ZERO : TIFF_WHITE_IS_ZERO;
  return palette == nullptr || is_grey_ramp(palette) ? TIFF_BLACK_IS_ZERO : TIFF_PALETTE;
}

// Writes a block in pieces the DOS write takes; false when one is short.
bool write_all(int handle, const uint8_t* data, size_t bytes) {
  while (bytes > 0) {
    // The cap keeps the length within 16 bits: 70000 bytes go out as 32768, 32768 and 4464.
    auto piece = static_cast<uint16_t>(std::min<size_t>(bytes, 32768));
    if (file_write(handle, data, piece) != piece) return false;
    data += piece;
    bytes -= piece;
  }
  return true;
}

// Where the parts before the strips go; every offset follows from the plan.
struct IfdLayout {
  bool color_map, byte_counts;
  uint16_t entries;
  uint32_t color_map_at, resolution_at, sample_bits_at, tables_at, first_strip_at;
};

// Places the parts one behind the other; the color map and the strip tables take no room when
// absent, while the 6 sample size bytes are reserved at every depth. A 24-bit image of 4 strips
// has 13 entries: the directory ends at 10 + 156 + 4 = 170, the sample sizes lie at 186, the
// tables at 192 and the first strip at 224.
IfdLayout lay_out(bool color_map, uint32_t strip_count) {
  IfdLayout l{};
  l.color_map = color_map;
  l.byte_counts = strip_count > 1;
  // Must equal the number of entries put_entries writes, because the offsets of all later parts
  // are derived from it.
  l.entries = static_cast<uint16_t>(12 + l.byte_counts + l.color_map);
  l.color_map_at = kHeaderBytes + kEntryBytes * l.entries + 4;
  l.resolution_at = l.color_map_at + (color_map ? kColorMapBytes : 0);
  l.sample_bits_at = l.resolution_at + kResolutionBytes;
  l.tables_at = l.sample_bits_at + kSampleBitsBytes;
  l.first_strip_at = l.tables_at + (l.byte_counts ? 8 * strip_count : 0);
  return l;
}

// TIFF stores the map by component, 256 reds, then the greens, then the blues, in 16-bit values.
// The 8-bit level goes into the high byte, so 255 becomes 65280.
void put_color_map(uint8_t* out, const uint8_t* palette) {
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i) write_le16(out + 2 * (256 * c + i), uint32_t{palette[3 * i + c]} << 8);
}

void put_entries(uint8_t* out, const IfdLayout& l, int width, int height, int bits, uint16_t photo,
                 uint32_t strip_count, uint32_t rows_per_strip, uint16_t compression) {
  uint8_t* e = out;
  auto entry = [&e](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    tif_write_ifd_entry(e, tag, type, count, value);
    e += kEntryBytes;
  };
  entry(TIFF_TAG_NEW_SUBFILE_TYPE, TIFF_LONG, 1, 0);
  entry(TIFF_TAG_IMAGE_WIDTH, TIFF_SHORT, 1, static_cast<uint32_t>(width));
  entry(TIFF_TAG_IMAGE_LENGTH, TIFF_SHORT, 1, static_cast<uint32_t>(height));
  entry(TIFF_TAG_COMPRESSION, TIFF_SHORT, 1, compression);
  entry(TIFF_TAG_PHOTOMETRIC, TIFF_SHORT, 1, photo);
  entry(TIFF_TAG_ROWS_PER_STRIP, TIFF_SHORT, 1, rows_per_strip);
  // One LONG fits in the entry itself, so a single strip's offset stands here directly; with more
  // strips the value points to the offset table.
  entry(TIFF_TAG_STRIP_OFFSETS, TIFF_LONG, strip_count, l.byte_counts ? l.tables_at : l.first_strip_at);
  if (l.byte_counts) entry(TIFF_TAG_STRIP_BYTE_COUNTS, TIFF_LONG, strip_count, l.tables_at + 4 * strip_count);
  entry(TIFF_TAG_X_RESOLUTION, TIFF_RATIONAL, 1, l.resolution_at);
  entry(TIFF_TAG_Y_RESOLUTION, TIFF_RATIONAL, 1, l.resolution_at + 8);
  // Three SHORTs take 6 bytes and an entry's value field has 4, so the RGB sample sizes are stored
  // outside and reached by offset.
  if (bits == 24) entry(TIFF_TAG_BITS_PER_SAMPLE, TIFF_SHORT, 3, l.sample_bits_at);
  else entry(TIFF_TAG_BITS_PER_SAMPLE, TIFF_SHORT, 1, static_cast<uint32_t>(bits));
  entry(TIFF_TAG_SAMPLES_PER_PIXEL, TIFF_SHORT, 1, bits == 24 ? 3 : 1);
  entry(TIFF_TAG_PLANAR_CONFIGURATION, TIFF_SHORT, 1, 1);
  if (l.color_map) entry(TIFF_TAG_COLOR_MAP, TIFF_SHORT, 768, l.color_map_at);
  write_le32(e, 0);  // no next directory
}

void put_tables(uint8_t* out, const IfdLayout& l, uint32_t strip_count, const uint32_t* counts) {
  // Strips lie back to back, so each offset is the one before plus that strip's count. The counts
  // follow directly after the offsets, an order tif_rewrite_strip_tables relies on.
  uint32_t offset = l.first_strip_at;
  for (uint32_t i = 0; i < strip_count; ++i) {
    write_le32(out + 4 * i, offset);
    write_le32(out + 4 * (strip_count + i), counts[i]);
    offset += counts[i];
  }
}

struct FileCloser {
  int handle;
  ~FileCloser() { file_close(handle); }
};

// Plans the strips and writes everything before them.
ErrorCode write_layout(int handle, int width, int height, int bits, const uint8_t* palette) {
  const TiffStripPlan plan = tif_plan_strips(width, height, bits);
  // An image of height 0 has no strips; the buffer still gets room for one count.
  platform::HeapBuffer counts(std::max<size_t>(plan.strip_count, 1) * sizeof(uint32_t));
  if (!counts.ok()) return ERR_NO_MEMORY;
  auto* table = reinterpret_cast<uint32_t*>(counts.data());
  tif_strip_byte_counts(plan, height, table);
  return tif_write_ifd(handle, width, height, bits, palette, plan.strip_count, table, plan.rows_per_strip,
                       TIF_COMPRESSION_NONE);
}

// Rows as the file holds them, from the record's stored rows.
struct RowConverter {
  const BitMap& bm;
  int bits;
  uint32_t width;

  // Widens pixels inside row, so row must have the size write_rows gives it and does not keep its
  // stored content. For 1-bit and 8-bit output the record must hold palette indices; tif_save
  // reduces deeper images first.
  void convert(uint8_t* row, uint8_t* out) const {
    const int depth = bm.BitsPerPixel;
    // The packed bits are copied as stored; their meaning reaches the file through the record's
    // own palette, which file_palette returns in this case.
    if (bits == 1 && depth == 1) {
      std::memcpy(out, row, (width + 7) / 8);
      return;
    }
    if (depth <= 8) line_convert_depth(row, 8, depth, width);
    if (bits == 8) std::memcpy(out, row, width);
    else if (bits == 1) to_bilevel(row, out);
    else if (depth <= 8) through_palette(row, out);
    else to_rgb(row, out);
  }

  // Index rows to bits by luminance: set for the light half.
  void to_bilevel(const uint8_t* indices, uint8_t* out) const {
    // The loop only sets bits, so the bits of the previous row must be cleared first.
    std::memset(out, 0, (width + 7) / 8);
    // The limit is the luminance of grey 128: grey 127 gives 127000 and stays 0. The leftmost
    // pixel is the highest bit, so x = 10 sets mask 0x20 in byte 1.
    for (uint32_t x = 0; x < width; ++x)
      if (luminance(bm.Palette.data() + 3 * indices[x]) >= 128000u) out[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }

  void through_palette(const uint8_t* indices, uint8_t* out) const {
    for (uint32_t x = 0; x < width; ++x) std::memcpy(out + 3 * x, bm.Palette.data() + 3 * indices[x], 3);
  }

  void to_rgb(uint8_t* row, uint8_t* out) const {
    const int step = bm.BitsPerPixel == 32 ? 4 : 3;
    // 16-bit pixels become 3 bytes each within row, which is why step is 3 for them; of 32-bit
    // pixels the fourth byte is skipped.
    if (bm.BitsPerPixel == 16) line_convert_pixel_size(row, width, 2, 3);
    const bool swap = bm.ColorOrder == COLOR_ORDER_BGR;
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = row + step * x;
      out[3 * x] = p[swap ? 2 : 0];
      out[3 * x + 1] = p[1];
      out[3 * x + 2] = p[swap ? 0 : 2];
    }
  }
};

// The palette whose photometric interpretation describes the file's pixels.
const uint8_t* file_palette(const BitMap& bm, int bits) {
  // Entry 0 is black and entry 1 white, matching to_bilevel, which sets the bit for light pixels;
  // photometric therefore answers BlackIsZero.
  static constexpr std::array<uint8_t, 256 * 3> kBlackWhite = [] {
    std::array<uint8_t, 256 * 3> p{};
    p[3] = p[4] = p[5] = 255;
    return p;
  }();
  if (bits == 24) return nullptr;
  if (bits == 1 && bm.BitsPerPixel != 1) return kBlackWhite.data();
  return bm.Palette.data();
}

ErrorCode write_rows(int handle, BitMap& bm, int bits) {
  const uint32_t width = static_cast<uint32_t>(bm.Width);
  const TiffStripPlan plan = tif_plan_strips(bm.Width, bm.Height, bits);
  // Sized for the row after widening, not just as stored: 80 pixels of 1 bit pack into 10 bytes
  // but need 80 as indices.
  platform::HeapBuffer row(std::max<size_t>(bm.BytesPerLine, size_t{width} * (bm.BitsPerPixel > 8 ? 4 : 1)) + 4);
  platform::HeapBuffer out(size_t{plan.row_bytes} + 4);
  if (!row.ok() || !out.ok()) return ERR_NO_MEMORY;
  const RowConverter converter{bm, bits, width};
  const bool top_first = bm.Origin & 2;
  for (int i = 0; i < bm.Height; ++i) {
    // The file gets its top row first. When the 2 bit of Origin is clear, stored row 0 is the
    // bottom one, so an image of height 100 is read from row 99 down to 0.
    const int r = top_first ? i : bm.Height - 1 - i;
    const int got = bitmap_get_row(bm, row.data(), r, bm.BytesPerLine);
    if (got < bm.BytesPerLine) return got < 0 ? failure_code(got) : ERR_READ;
    converter.convert(row.data(), out.data());
    if (!write_all(handle, out.data(), plan.row_bytes)) return ERR_WRITE;
  }
  return ERR_OK;
}

int create(const char* path) {
  if (path == nullptr) return ERR_NO_NAME;
  int handle = file_open_output(path, FILE_CREATE_READ_WRITE, FILE_PERM_READ_WRITE);
  return handle > 0 ? handle : ERR_CREATE;
}

}  // namespace

TiffStripPlan tif_plan_strips(int width, int height, int bits) {
  TiffStripPlan plan{};
  const uint32_t w = static_cast<uint32_t>(std::max(width, 0));
  plan.row_bytes = bits == 1 ? (w + 7) / 8 : bits == 24 ? 3 * w : w;
  // A 24-bit row of 100 pixels has 300 bytes, so 8191 / 300 = 27 rows form a strip, and height 100
  // needs (100 + 26) / 27 = 4 strips. A row above 8191 bytes gets a strip of its own.
  plan.rows_per_strip = plan.row_bytes == 0 ? 1 : std::max<uint32_t>(1, (TIF_STRIP_MAX_BYTES - 1) / plan.row_bytes);
  const uint32_t h = static_cast<uint32_t>(std::max(height, 0));
  plan.strip_count = (h + plan.rows_per_strip - 1) / plan.rows_per_strip;
  return plan;
}

void tif_strip_byte_counts(const TiffStripPlan& plan, int height, uint32_t* counts) {
  if (plan.strip_count == 0) return;
  // With 27 rows of 300 bytes a full strip is 8100 bytes; at height 100 the last of 4 strips keeps
  // 30000 - 24300 = 5700.
  const uint32_t strip = plan.rows_per_strip * plan.row_bytes;
  for (uint32_t i = 0; i + 1 < plan.strip_count; ++i) counts[i] = strip;
  counts[plan.strip_count - 1] =
      static_cast<uint32_t>(std::max(height, 0)) * plan.row_bytes - (plan.strip_count - 1) * strip;
}

int tif_write_file_header(uint8_t* out, uint16_t entry_count) {
  out[0] = out[1] = 'I';
  write_le16(out + 2, 42);
  write_le32(out + 4, 8);
  write_le16(out + 8, entry_count);
  return 1;
}

void tif_write_ifd_entry(uint8_t* out, uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
  write_le16(out, tag);
  write_le16(out + 2, type);
  write_le32(out + 4, count);
  write_le32(out + 8, value);
}

ErrorCode tif_write_ifd(int handle, int width, int height, int bits, const uint8_t* palette, uint32_t strip_count,
                        const uint32_t* strip_byte_counts, uint32_t rows_per_strip, uint16_t compression) {
  const TiffPhotometric photo = photometric(bits, palette);
  const IfdLayout l = lay_out(photo == TIFF_PALETTE, strip_count);
  platform::HeapBuffer block(l.first_strip_at);
  if (!block.ok()) return ERR_NO_MEMORY;
  block.zero();
  uint8_t* out = block.data();
  tif_write_file_header(out, l.entries);
  put_entries(out + kHeaderBytes, l, width, height, bits, photo, strip_count, rows_per_strip, compression);
  if (l.color_map) put_color_map(out + l.color_map_at, palette);
  for (int i = 0; i < 2; ++i) {
    write_le32(out + l.resolution_at + 8 * i, TIF_WRITE_RESOLUTION);
    write_le32(out + l.resolution_at + 8 * i + 4, 1);
  }
  for (int i = 0; i < 3; ++i) write_le16(out + l.sample_bits_at + 2 * i, 8);
  if (l.byte_counts) put_tables(out + l.tables_at, l, strip_count, strip_byte_counts);
  // The block starts at byte 0 and ends exactly where the first strip begins, so the rows can
  // follow without another seek.
  if (file_seek(handle, 0, FILE_SEEK_START) != 0) return ERR_SEEK;
  return write_all(handle, out, l.first_strip_at) ? ERR_OK : ERR_WRITE;
}

ErrorCode tif_save(const char* path, BitMap& bm, int bits) {
  if (bits != 1 && bits != 8 && bits != 24) return ERR_UNSUPPORTED;
  const int handle = create(path);
  if (handle < 0) return failure_code(handle);
  // Closes the handle on every return below, including the early ones that come before any commit.
  FileCloser closer{handle};
  WriterSource source(bm);
  // Has to run before record() is called, which returns the reduced image only once reduce has
  // been made; size, palette and rows are then all taken from that image.
  if (bm.BitsPerPixel > 8 && bits != 24) {
    if (ErrorCode r = source.reduce(); r != ERR_OK) return r;
  }
  BitMap& image = source.record();
  if (ErrorCode r = write_layout(handle, image.Width, image.Height, bits, file_palette(image, bits)); r != ERR_OK)
    return r;
  return file_commit_result(handle, write_rows(handle, image, bits));
}

int tif_writer_open(const char* path, int width, int height, int bits, const uint8_t* palette, int) {
  if (bits != 8 && bits != 24) return ERR_UNSUPPORTED;
  const TiffStripPlan plan = tif_plan_strips(width, height, bits);
  // The row size is kept in 16 bits: 21845 RGB pixels give 65535 bytes and still fit, one more
  // pixel is refused before any file is created.
  if (plan.row_bytes > 0xFFFF) return ERR_UNSUPPORTED;
  const int handle = create(path);
  if (handle < 0) return handle;
  tif_writer_row_bytes = static_cast<uint16_t>(plan.row_bytes);
  if (ErrorCode r = write_layout(handle, width, height, bits, bits == 8 ? palette : nullptr); r != ERR_OK) {
    file_close(handle);
    return r;
  }
  return handle;
}

ErrorCode tif_writer_write_rows(int handle, const uint8_t* rows, int row_count, int) {
  // An empty batch counts as success and writes nothing.
  if (row_count <= 0) return ERR_OK;
  return write_all(handle, rows, size_t{tif_writer_row_bytes} * static_cast<size_t>(row_count)) ? ERR_OK : ERR_WRITE;
}

void tif_writer_close(int handle) { file_close(handle); }

bool tif_rewrite_strip_tables(int handle, const uint32_t* strip_sizes, uint32_t strip_count) {
  if (file_seek(handle, 0, FILE_SEEK_START) != 0) return false;
  TiffHeader header{};
  if (!tif_read_header(handle, &header)) return false;
  int32_t position = file_seek(handle, 0, FILE_SEEK_CURRENT);
  if (position < 0) return false;
  for (int i = 0; i < static_cast<uint16_t>(header.entry_count); ++i, position += kEntryBytes) {
    // Reading the fields and writing a table both move the file position, so every entry is found
    // again from position.
    if (file_seek(handle, position, FILE_SEEK_START) != position) return false;
    const uint16_t tag = tif_read_short(handle, header.byte_order);
    tif_read_short(handle, header.byte_order);
    tif_read_long(handle, header.byte_order);
    const uint32_t value = tif_read_long(handle, header.byte_order);
    if (tag != TIFF_TAG_STRIP_OFFSETS && tag != TIFF_TAG_STRIP_BYTE_COUNTS) continue;
    uint8_t entry[kEntryBytes];
    // A single count is held in the entry itself, so the entry is replaced and no table is
    // written.
    if (tag == TIFF_TAG_STRIP_BYTE_COUNTS && strip_count == 1) {
      tif_write_ifd_entry(entry, TIFF_TAG_STRIP_BYTE_COUNTS, TIFF_LONG, 1, strip_sizes[0]);
      if (file_seek(handle, position, FILE_SEEK_START) != position) return false;
      if (file_write(handle, entry, kEntryBytes) != kEntryBytes) return false;
      continue;
    }
    if (strip_count == 1) continue;  // a single strip's offset stays
    platform::HeapBuffer table(size_t{strip_count} * 4);
    if (!table.ok()) return false;
    // For the offsets entry, value is the start of the offset table; n offsets and n counts of 4
    // bytes lie before the first strip. With the table at 192 and 3 strips, that strip starts at
    // 216. For the counts entry this sum is not used.
    uint32_t offset = value + 8 * strip_count;
    for (uint32_t s = 0; s < strip_count; ++s) {
      write_le32(table.data() + 4 * s, tag == TIFF_TAG_STRIP_BYTE_COUNTS ? strip_sizes[s] : offset);
      offset += strip_sizes[s];
    }
    // file_seek takes a signed 32-bit position, so a larger value is refused before the cast.
    if (value > INT32_MAX ||
        file_seek(handle, static_cast<int32_t>(value), FILE_SEEK_START) != static_cast<int32_t>(value))
      return false;
    if (!write_all(handle, table.data(), table.size())) return false;
  }
  return true;
}
