// The start of a TIFF file in either byte order: header and first directory.
#pragma once
#include <cstdint>

struct TiffHeader {
  uint8_t byte_order;  // 'I' little-endian, 'M' big-endian
  uint16_t magic;
  uint32_t ifd_offset;
  int16_t entry_count;
};

struct TiffIfdInfo {
  uint16_t width;
  uint16_t height;
  int16_t bits_per_pixel;
  uint16_t compression;
  uint32_t* strip_offsets;      // strip_count entries and a terminating 0
  uint32_t* strip_byte_counts;  // the same
  uint16_t strip_count;
  uint16_t samples_per_pixel;
  int16_t rows_per_strip;  // -1: absent, one strip holds every row
  uint32_t color_map_offset;
  uint16_t color_map_count;    // 16-bit values; 0: no colour map
  uint16_t color_map_entries;  // color_map_count / 3
  uint16_t photometric;
  uint8_t orientation_code;  // Origin code: 0 bottom line first, 2 top line first
  uint16_t predictor;
  // What the reader needs beyond the above to refuse files it cannot render.
  uint16_t strip_offsets_count;      // entries of the StripOffsets tag; 0: none
  uint16_t strip_byte_counts_count;  // entries of the StripByteCounts tag; 0: none
  uint16_t sample_bits;              // the bits of every sample, 0 when they differ or cannot be read
  uint16_t planar_configuration;
  uint16_t sample_format;  // 1 unsigned integers; 0 when the samples differ
  uint16_t fill_order;  // 2: the bits of each byte are stored least significant first
  bool has_width, has_height, has_photometric;
  bool tiled;
};

extern int16_t tif_bits_per_sample;

uint16_t tif_read_short(int handle, uint8_t byte_order);
uint32_t tif_read_long(int handle, uint8_t byte_order);
// True when the file starts with a TIFF header; the file is left at the first entry.
[[nodiscard]] bool tif_read_header(int handle, TiffHeader* header);
// True when the first directory is read; the strip tables are the caller's to free.
[[nodiscard]] bool tif_read_ifd(int handle, const TiffHeader* header, TiffIfdInfo* info);
void tif_free_strip_tables(TiffIfdInfo* info);
