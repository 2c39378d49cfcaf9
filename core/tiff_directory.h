// The start of a TIFF file in either byte order: header and first directory,
// and the tags, types and values that every TIFF part of the system shares.
#pragma once
#include <cstdint>

// Field types of a directory entry.
enum TiffType : uint16_t { TIFF_SHORT = 3, TIFF_LONG = 4, TIFF_RATIONAL = 5 };

// The TIFF 6.0 tags the system reads or writes.
enum TiffTag : uint16_t {
  TIFF_TAG_NEW_SUBFILE_TYPE = 254,
  TIFF_TAG_IMAGE_WIDTH = 256,
  TIFF_TAG_IMAGE_LENGTH = 257,
  TIFF_TAG_BITS_PER_SAMPLE = 258,
  TIFF_TAG_COMPRESSION = 259,
  TIFF_TAG_PHOTOMETRIC = 262,
  TIFF_TAG_FILL_ORDER = 266,
  TIFF_TAG_STRIP_OFFSETS = 273,
  TIFF_TAG_ORIENTATION = 274,
  TIFF_TAG_SAMPLES_PER_PIXEL = 277,
  TIFF_TAG_ROWS_PER_STRIP = 278,
  TIFF_TAG_STRIP_BYTE_COUNTS = 279,
  TIFF_TAG_X_RESOLUTION = 282,
  TIFF_TAG_Y_RESOLUTION = 283,
  TIFF_TAG_PLANAR_CONFIGURATION = 284,
  TIFF_TAG_RESOLUTION_UNIT = 296,
  TIFF_TAG_PREDICTOR = 317,
  TIFF_TAG_COLOR_MAP = 320,
  TIFF_TAG_TILE_WIDTH = 322,
  TIFF_TAG_TILE_LENGTH = 323,
  TIFF_TAG_TILE_OFFSETS = 324,
  TIFF_TAG_TILE_BYTE_COUNTS = 325,
  TIFF_TAG_SAMPLE_FORMAT = 339,
  TIFF_TAG_JPEG_PROC = 512,
  TIFF_TAG_JPEG_RESTART_INTERVAL = 515,
  TIFF_TAG_JPEG_Q_TABLES = 519,
  TIFF_TAG_JPEG_DC_TABLES = 520,
  TIFF_TAG_JPEG_AC_TABLES = 521,
  TIFF_TAG_YCBCR_COEFFICIENTS = 529,
  TIFF_TAG_YCBCR_SUBSAMPLING = 530,
  TIFF_TAG_REFERENCE_BLACK_WHITE = 532,
};

enum TiffCompression : uint16_t {
  TIF_COMPRESSION_NONE = 1,
  TIF_COMPRESSION_CCITT_RLE = 2,
  TIF_COMPRESSION_LZW = 5,
  TIF_COMPRESSION_JPEG = 6,  // the system's own JTIF files
  TIF_COMPRESSION_PACKBITS = 32773,
};

// PhotometricInterpretation values.
enum TiffPhotometric : uint16_t {
  TIFF_WHITE_IS_ZERO = 0,
  TIFF_BLACK_IS_ZERO = 1,
  TIFF_RGB = 2,
  TIFF_PALETTE = 3,
  TIFF_SEPARATED = 5,
  TIFF_YCBCR = 6,
};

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
  uint16_t fill_order;     // 2: the bits of each byte are stored least significant first
  bool has_width, has_height, has_photometric;
  bool tiled;
};

extern int16_t tif_bits_per_sample;

// No program calls these; they are part of the library.
uint16_t tif_read_short(int handle, uint8_t byte_order);
uint32_t tif_read_long(int handle, uint8_t byte_order);
// True when the file starts with a TIFF header; the file is left at the first entry.
[[nodiscard]] bool tif_read_header(int handle, TiffHeader* header);
// True when the first directory is read; the strip tables are the caller's to free.
[[nodiscard]] bool tif_read_ifd(int handle, const TiffHeader* header, TiffIfdInfo* info);
void tif_free_strip_tables(TiffIfdInfo* info);
