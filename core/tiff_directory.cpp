/*
 * Parses the header and first directory of a TIFF file into a TiffIfdInfo. tif_read_header settles
 * the byte order and leaves the file at the first entry, and tif_read_ifd continues from that
 * position, so the two are called back to back. Each 12-byte entry is read raw and handed to
 * apply_entry, which decodes it and may seek elsewhere to fetch a list. tif_bits_per_sample is
 * shared state: it is reset for each directory and used by later entries to work out the bits per
 * pixel. The strip tables are heap blocks that pass to the caller on success and are freed here on
 * failure.
 */
#include "core/tiff_directory.h"

#include <algorithm>

#include "core/file_io.h"
#include "platform/memory/heap.h"

int16_t tif_bits_per_sample = 8;

namespace {

constexpr uint32_t kMaxSampleList = 16;

// Builds the value byte by byte, whatever the host's own order. The bytes 34 12 (hex) give 0x1234
// for 'I' and 0x3412 for any other order value.
uint32_t from_bytes(const uint8_t* b, int n, uint8_t order) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = order == 'I' ? v | uint32_t{b[i]} << (8 * i) : v << 8 | b[i];
  return v;
}

// Size is at most 4, the length of the local buffer. A short read leaves *value untouched.
bool read_value(int handle, uint8_t order, int size, uint32_t* value) {
  uint8_t b[4] = {};
  if (file_read(handle, b, static_cast<uint16_t>(size)) != size) return false;
  *value = from_bytes(b, size, order);
  return true;
}

// The field stays undecoded because short values sit at its start. A big-endian SHORT of 8 is
// stored as 00 08 00 00; read as four bytes it would come out as 524288.
struct Entry {
  uint16_t tag, type;
  uint32_t count;
  uint8_t field[4];  // the value field as stored
};

// tif_read_ifd lets through SHORT, LONG and RATIONAL. A RATIONAL counts as 4 here because its
// field holds an offset to the value.
int type_size(uint16_t type) { return type == TIFF_SHORT ? 2 : 4; }

// A table of count 32-bit values and a terminating 0, from the entry's field or its offset.
uint32_t* read_table(int handle, uint8_t order, const Entry& e, int32_t file_size) {
  int size = type_size(e.type);
  uint64_t bytes = uint64_t{e.count} * size;
  // An empty list or one above 65535 entries gives no table, which also bounds the allocation
  // below.
  if (e.count == 0 || e.count > 0xFFFF) return nullptr;
  auto* table = static_cast<uint32_t*>(platform::heap_alloc((e.count + 1) * sizeof(uint32_t)));
  if (table == nullptr) return nullptr;
  table[e.count] = 0;
  // Two SHORTs or one LONG fit in the field. Three SHORTs need 6 bytes, so the field then holds a
  // file offset instead.
  if (bytes <= 4) {  // small lists are held in the entry itself
    for (uint32_t i = 0; i < e.count; ++i) table[i] = from_bytes(e.field + i * size, size, order);
    return table;
  }
  uint32_t offset = from_bytes(e.field, 4, order);
  // The offset is checked first, so the subtraction cannot wrap below zero.
  bool fits = offset <= static_cast<uint32_t>(file_size) && bytes <= file_size - offset;
  if (fits && file_seek(handle, static_cast<int32_t>(offset), FILE_SEEK_START) == static_cast<int32_t>(offset)) {
    bool ok = true;
    for (uint32_t i = 0; i < e.count && ok; ++i) ok = read_value(handle, order, size, &table[i]);
    if (ok) return table;
  }
  platform::heap_free(table);
  return nullptr;
}

// The zeroing also overwrites the strip table pointers, so tables from an earlier read have to be
// freed before the same record is used again.
void set_defaults(TiffIfdInfo* info) {
  *info = {};
  info->width = 640;
  info->height = 350;
  info->bits_per_pixel = 8;
  info->compression = TIF_COMPRESSION_NONE;
  info->samples_per_pixel = 1;
  info->rows_per_strip = -1;
  info->orientation_code = 2;
  info->predictor = 1;
  info->sample_bits = 8;
  info->planar_configuration = 1;
  info->fill_order = 1;
  info->sample_format = 1;
  tif_bits_per_sample = 8;
}

// The one value every sample has in a per-sample entry; 0 when they differ,
// the list is long or it cannot be read.
uint32_t per_sample_value(int handle, uint8_t order, const Entry& e, int32_t file_size) {
  // With a single value the field itself holds it, so no list is fetched.
  if (e.count <= 1) return from_bytes(e.field, type_size(e.type), order);
  if (e.count > kMaxSampleList) return 0;
  uint32_t* list = read_table(handle, order, e, file_size);
  if (list == nullptr) return 0;
  uint32_t bits = list[0];
  for (uint32_t i = 1; i < e.count; ++i)
    if (list[i] != bits) bits = 0;
  platform::heap_free(list);
  return bits;
}

// Applies one entry; false when the directory cannot be used.
bool apply_entry(int handle, uint8_t order, const Entry& e, int32_t file_size, TiffIfdInfo* info) {
  uint32_t value = from_bytes(e.field, type_size(e.type), order);
  switch (e.tag) {
    case TIFF_TAG_IMAGE_WIDTH:
    case TIFF_TAG_IMAGE_LENGTH:
      // Width and height are stored in 16 bits, so zero and anything above 65535 make the
      // directory unusable.
      if (value == 0 || value > 0xFFFF) return false;
      (e.tag == TIFF_TAG_IMAGE_WIDTH ? info->width : info->height) = static_cast<uint16_t>(value);
      (e.tag == TIFF_TAG_IMAGE_WIDTH ? info->has_width : info->has_height) = true;
      return true;
    case TIFF_TAG_BITS_PER_SAMPLE:
      // Samples of 8, 8, 8 give sample_bits 8, three samples and 24 bits per pixel. Samples of 5,
      // 6, 5 give sample_bits 0, which tells the reader that they differ, and tif_bits_per_sample
      // keeps its earlier value.
      value = per_sample_value(handle, order, e, file_size);
      info->sample_bits = static_cast<uint16_t>(value);
      if (value == 1 || value == 4 || value == 8 || value == 24) tif_bits_per_sample = static_cast<int16_t>(value);
      info->samples_per_pixel = static_cast<uint16_t>(e.count);
      info->bits_per_pixel = static_cast<int16_t>(e.count * tif_bits_per_sample);
      return true;
    case TIFF_TAG_COMPRESSION: info->compression = static_cast<uint16_t>(value); return true;
    case TIFF_TAG_PHOTOMETRIC:
      info->photometric = static_cast<uint16_t>(value);
      info->has_photometric = true;
      return true;
    case TIFF_TAG_SAMPLE_FORMAT:
      info->sample_format = static_cast<uint16_t>(per_sample_value(handle, order, e, file_size));
      return true;
    case TIFF_TAG_FILL_ORDER: info->fill_order = static_cast<uint16_t>(value); return true;
    case TIFF_TAG_PLANAR_CONFIGURATION: info->planar_configuration = static_cast<uint16_t>(value); return true;
    case TIFF_TAG_TILE_WIDTH:
    case TIFF_TAG_TILE_LENGTH:
    case TIFF_TAG_TILE_OFFSETS:
    case TIFF_TAG_TILE_BYTE_COUNTS: info->tiled = true; return true;
    case TIFF_TAG_PREDICTOR: info->predictor = static_cast<uint16_t>(value); return true;
    case TIFF_TAG_ORIENTATION:
      // Orientations 3, 4, 7 and 8 have their first stored row or column starting from the bottom;
      // other values are treated as top line first.
      info->orientation_code = (value == 3 || value == 4 || value == 7 || value == 8) ? 0 : 2;
      return true;
    case TIFF_TAG_SAMPLES_PER_PIXEL:
      info->samples_per_pixel = static_cast<uint16_t>(value);
      // Uses the depth seen so far, which works because TIFF sorts entries by tag and
      // BitsPerSample (258) comes before this one (277). A depth of 8 with 3 samples gives 24.
      info->bits_per_pixel = static_cast<int16_t>(value * tif_bits_per_sample);
      return true;
    // The TIFF default of 4294967295, one strip for the whole image, becomes -1 here and so equals
    // an absent tag.
    case TIFF_TAG_ROWS_PER_STRIP: info->rows_per_strip = static_cast<int16_t>(value); return true;
    case TIFF_TAG_STRIP_OFFSETS:
    case TIFF_TAG_STRIP_BYTE_COUNTS: {
      uint32_t*& table = e.tag == TIFF_TAG_STRIP_OFFSETS ? info->strip_offsets : info->strip_byte_counts;
      // A repeated tag replaces the earlier table, so that one is released first.
      platform::heap_free(table);
      table = read_table(handle, order, e, file_size);
      // strip_count follows whichever strip tag was read last. The separate counts let the reader
      // compare the two tables.
      info->strip_count = static_cast<uint16_t>(e.count);
      (e.tag == TIFF_TAG_STRIP_OFFSETS ? info->strip_offsets_count : info->strip_byte_counts_count) = info->strip_count;
      return table != nullptr;
    }
    case TIFF_TAG_COLOR_MAP:
      if (e.count > 0xFFFF || uint64_t{e.count} * 2 > static_cast<uint32_t>(file_size)) return false;
      // Only the place of the colour map is kept here, not its values. A count of 768 means 256
      // entries, each with a red, a green and a blue value.
      info->color_map_offset = from_bytes(e.field, 4, order);
      info->color_map_count = static_cast<uint16_t>(e.count);
      info->color_map_entries = static_cast<uint16_t>(e.count / 3);
      return true;
    default: return true;
  }
}

uint32_t* single_strip(uint32_t bytes) {
  auto* table = static_cast<uint32_t*>(platform::heap_alloc(2 * sizeof(uint32_t)));
  if (table != nullptr) {
    table[0] = bytes;
    table[1] = 0;
  }
  return table;
}

uint32_t image_bytes(const TiffIfdInfo* info) {
  uint32_t t = uint32_t{info->width} * info->height;
  switch (info->bits_per_pixel) {
    case 24: return t * 3;
    case 1: return (t + 7) / 8;
    case 4: return (t + 1) / 2;
    default: return t;
  }
}

}  // namespace

uint16_t tif_read_short(int handle, uint8_t byte_order) {
  uint32_t v = 0;
  // A failed read returns 0, which the caller cannot tell from a stored 0.
  read_value(handle, byte_order, 2, &v);
  return static_cast<uint16_t>(v);
}

uint32_t tif_read_long(int handle, uint8_t byte_order) {
  uint32_t v = 0;
  read_value(handle, byte_order, 4, &v);
  return v;
}

bool tif_read_header(int handle, TiffHeader* header) {
  uint32_t mark, magic, offset, entries;
  // The byte order is not known yet, but both marks consist of two equal bytes, so they read the
  // same either way.
  if (!read_value(handle, 'I', 2, &mark)) return false;
  if (mark != 0x4949 && mark != 0x4D4D) return false;
  header->byte_order = mark == 0x4949 ? 'I' : 'M';
  if (!read_value(handle, header->byte_order, 2, &magic) || magic != 42) return false;
  header->magic = 42;
  // file_seek takes a signed 32-bit position, so larger offsets are refused.
  if (!read_value(handle, header->byte_order, 4, &offset) || offset > INT32_MAX) return false;
  header->ifd_offset = offset;
  if (file_seek(handle, static_cast<int32_t>(offset), FILE_SEEK_START) != static_cast<int32_t>(offset)) return false;
  if (!read_value(handle, header->byte_order, 2, &entries)) return false;
  // Counts above 32767 turn negative here; tif_read_ifd casts the field back to unsigned before
  // using it.
  header->entry_count = static_cast<int16_t>(entries);
  return true;
}

bool tif_read_ifd(int handle, const TiffHeader* header, TiffIfdInfo* info) {
  set_defaults(info);
  const uint8_t order = header->byte_order;
  int32_t position = file_seek(handle, 0, FILE_SEEK_CURRENT);
  int32_t file_size = file_length(handle);
  if (position < 0 || file_size < 0) return false;
  // No more entries than the file can hold.
  int32_t entries = std::min<int32_t>(static_cast<uint16_t>(header->entry_count), (file_size - position) / 12);
  bool has_byte_counts = false;
  for (int32_t i = 0; i < entries; ++i, position += 12) {
    // Seeks for every entry, because apply_entry may have moved the file to read a list.
    if (file_seek(handle, position, FILE_SEEK_START) != position) return tif_free_strip_tables(info), false;
    Entry e{};
    uint32_t tag, type;
    if (!read_value(handle, order, 2, &tag) || !read_value(handle, order, 2, &type) ||
        !read_value(handle, order, 4, &e.count) || file_read(handle, e.field, 4) != 4)
      return tif_free_strip_tables(info), false;
    e.tag = static_cast<uint16_t>(tag);
    e.type = static_cast<uint16_t>(type);
    // Entries of other types, such as ASCII, are skipped without an error, and the defaults stand
    // for whatever they describe.
    if (e.type != TIFF_SHORT && e.type != TIFF_LONG && e.type != TIFF_RATIONAL) continue;
    if (e.type == TIFF_SHORT) e.count &= 0xFFFF;
    if (!apply_entry(handle, order, e, file_size, info)) return tif_free_strip_tables(info), false;
    has_byte_counts |= e.tag == TIFF_TAG_STRIP_BYTE_COUNTS;
  }
  // Without usable byte counts the image is taken as a single strip whose size is worked out from
  // the dimensions and depth. strip_offsets_count still shows how many offsets were read.
  if (!has_byte_counts) {
    platform::heap_free(info->strip_byte_counts);
    info->strip_byte_counts = single_strip(image_bytes(info));
    info->strip_count = 1;
    if (info->strip_byte_counts == nullptr) return tif_free_strip_tables(info), false;
  }
  return true;
}

void tif_free_strip_tables(TiffIfdInfo* info) {
  platform::heap_free(info->strip_offsets);
  platform::heap_free(info->strip_byte_counts);
  // Clearing the pointers keeps a second call from releasing the same blocks again.
  info->strip_offsets = nullptr;
  info->strip_byte_counts = nullptr;
}
