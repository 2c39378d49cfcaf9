// The fixed headers of the image files, as records of named fields laid out
// byte for byte as the files hold them: identification, the readers, the
// writers and the codec read and write them whole.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>

#include "core/byte_order.h"

// A record from the bytes of a header read as a block.
template <typename Record>
Record header_from(const uint8_t* bytes) {
  Record r;
  std::memcpy(&r, bytes, sizeof r);
  return r;
}

// TGA: the 18 bytes before the identification field.
struct TgaHeader {
  uint8_t id_length;       // bytes of the identification field after the header
  uint8_t map_type;        // 1: a colour map follows the identification field
  uint8_t image_type;      // 1, 2, 3 (mapped, true colour, grey), 9, 10, 11 their run-length forms
  Le16 map_first;          // first colour-map entry
  Le16 map_length;         // colour-map entries
  uint8_t map_entry_bits;  // bits of one entry
  Le16 x_origin;           // display position
  Le16 y_origin;
  Le16 width;
  Le16 height;
  uint8_t bits;        // bits per pixel
  uint8_t descriptor;  // bits 4 and 5: the origin corner
};
static_assert(sizeof(TgaHeader) == 18);

// KORV, the system's compressed file, starts with this magic and a header in the TGA layout.
inline constexpr std::array<uint8_t, 4> KORV_MAGIC = {'K', 'O', 'R', 'V'};
// The high bits of a KORV header's image type.
enum KorvFlags : uint8_t {
  KORV_FLAG_SAMPLING_2X2 = 0x10,
  KORV_FLAG_SAMPLING_1X1 = 0x20,
  KORV_FLAG_GREY = 0x40,
  KORV_FLAG_HALF_HEIGHT = 0x80,
};

// BMP: the file header, then one of the two info headers.
struct BmpFileHeader {
  uint8_t magic[2];  // "BM"
  Le32 file_size;
  Le16 reserved[2];
  Le32 data_offset;  // file position of the first stored row
};
static_assert(sizeof(BmpFileHeader) == 14);

// The Windows info header; OS/2 2.x files may stop after the depth.
struct BmpInfoHeader {
  Le32 size;  // of the info header
  LittleEndian<int32_t> width;
  LittleEndian<int32_t> height;  // negative: rows stored top line first
  Le16 planes;
  Le16 bits;
  Le32 compression;
  Le32 image_size;
  Le32 x_pixels_per_metre;
  Le32 y_pixels_per_metre;
  Le32 colors_used;
  Le32 colors_important;
};
static_assert(sizeof(BmpInfoHeader) == 40);

// The OS/2 1.x info header.
struct BmpCoreHeader {
  Le32 size;
  Le16 width;
  Le16 height;
  Le16 planes;
  Le16 bits;
};
static_assert(sizeof(BmpCoreHeader) == 12);

struct PcxHeader {
  uint8_t manufacturer;  // 10
  uint8_t version;       // 5 (or 3)
  uint8_t encoding;      // 1: run-length
  uint8_t bits_per_plane;
  Le16 x_min;  // the image window, inclusive
  Le16 y_min;
  Le16 x_max;
  Le16 y_max;
  Le16 x_dpi;
  Le16 y_dpi;
  uint8_t palette16[48];  // 16 entries R, G, B
  uint8_t reserved;
  uint8_t planes;
  Le16 bytes_per_line;  // of one plane's line
  Le16 palette_info;
  Le16 screen_width;
  Le16 screen_height;
  uint8_t filler[54];
};
static_assert(sizeof(PcxHeader) == 128);

// GIF: the signature and logical screen descriptor at the file's start.
struct GifScreenDescriptor {
  uint8_t signature[6];  // "GIF87a" or "GIF89a"
  Le16 width;
  Le16 height;
  uint8_t flags;  // bit 7: a global colour table of 2^(bits 0-2 + 1) entries follows
  uint8_t background;
  uint8_t aspect;
};
static_assert(sizeof(GifScreenDescriptor) == 13);

// The image descriptor after its ',' separator.
struct GifImageDescriptor {
  Le16 left;
  Le16 top;
  Le16 width;
  Le16 height;
  uint8_t flags;  // bit 7: a local colour table follows; bit 6: interlaced
};
static_assert(sizeof(GifImageDescriptor) == 9);
