// KORV, the system's own compressed file: magic, an 18-byte header in the TGA
// layout, the Qfactor, an optional 768-byte palette, then a bare baseline scan
// whose bytes pass through a fixed byte transform.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "core/errors.h"
#include "core/file_headers.h"

constexpr uint16_t KORV_HEADER_BYTES = sizeof(TgaHeader);
constexpr uint16_t KORV_PALETTE_BYTES = 768;
constexpr uint32_t KORV_SCAN_OFFSET = 4 + KORV_HEADER_BYTES + 2;  // without a palette

// Each scan byte is XORed with this constant: a transform that is its own inverse.
constexpr uint8_t KORV_TRANSFORM_KEY = 0xA5;

struct KorvHeader {
  uint8_t id_length;
  uint8_t colormap_type;  // 1: a palette follows the Qfactor
  uint8_t image_type;     // low nibble: TGA type or 1 with a palette; high bits KORV_FLAG_*
  uint16_t colormap_first;
  uint16_t colormap_length;
  uint8_t colormap_entry_size;
  uint16_t x_origin;
  uint16_t y_origin;
  uint16_t width;
  uint16_t height;  // stored rows
  uint8_t bits;
  uint8_t descriptor;
  uint16_t qfactor;
};

enum KorvSampling : uint8_t { KORV_SAMPLING_2X1 = 0, KORV_SAMPLING_1X1 = 1, KORV_SAMPLING_2X2 = 2 };

// What the compress drivers know of the image they write.
struct KorvImage {
  const TgaHeader* tga_header;  // the header of a TGA source read directly, else null
  uint16_t width;
  uint16_t height;
  bool grey;
  bool top_down;
  KorvSampling sampling;
  bool half_height;
  bool palette;
  uint16_t qfactor;
};

// How a reader interprets a header.
struct KorvLayout {
  bool top_down;
  bool half_height;
  bool grey;
  KorvSampling sampling;
  uint32_t scan_offset;
};

void korv_transform_bytes(uint8_t* buffer, uint16_t count);
KorvHeader korv_build_header(const KorvImage& image);
// The 4 + 18 + 2 bytes from the magic to the Qfactor.
std::array<uint8_t, KORV_SCAN_OFFSET> korv_encode_header(const KorvHeader& header);
// bytes hold at least KORV_SCAN_OFFSET bytes from the magic on; false when the magic is not there.
bool korv_decode_header(std::span<const uint8_t> bytes, KorvHeader* header);
KorvLayout korv_layout(const KorvHeader& header);
// Magic, header, Qfactor and (when the colour-map type is 1) the palette: 0 or ERR_WRITE.
CodecStatus korv_write_header(int handle, const KorvHeader& header, const uint8_t* palette);
// Reads from the file's start up to the scan: 0, ERR_READ, or ERR_BAD_FORMAT without the magic.
CodecStatus korv_read_header(int handle, KorvHeader* header, std::array<uint8_t, KORV_PALETTE_BYTES>* palette);
