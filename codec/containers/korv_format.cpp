/*
 * Turns an image description into the KORV file header and back, and moves it through a file
 * handle. The header is a magic, a TGA header whose image type byte carries format flags, and a
 * 16-bit quality factor; a palette follows when the colour map type is 1. Building sets the flags,
 * encoding lays out the bytes, and decoding feeds the layout step, which turns the flags into
 * sampling, row order and the offset of the scan.
 */
#include "codec/containers/korv_format.h"

#include <algorithm>
#include <cstring>

#include "core/byte_order.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "formats/tga/tga_header.h"

namespace {

KorvHeader header_from_tga(const TgaHeader& t) {
  return {t.id_length,
          t.map_type,
          t.image_type,
          t.map_first,
          t.map_length,
          t.map_entry_bits,
          t.x_origin,
          t.y_origin,
          t.width,
          t.height,
          t.bits,
          t.descriptor,
          0};
}

}  // namespace

void korv_transform_bytes(uint8_t* buffer, uint16_t count) {
  // XOR undoes itself, so a second call with the same bytes restores them.
  for (uint16_t i = 0; i < count; ++i) buffer[i] ^= KORV_TRANSFORM_KEY;
}

KorvHeader korv_build_header(const KorvImage& image) {
  KorvHeader h{};
  if (image.tga_header != nullptr) {
    h = header_from_tga(*image.tga_header);
  } else {
    h.width = image.width;
    h.height = image.height;
    h.bits = image.grey ? 8 : 24;
    h.descriptor = image.top_down ? 0x20 : 0;
  }
  // Grey images get this flag whatever sampling was asked for.
  if (image.sampling == KORV_SAMPLING_1X1 || image.grey) h.image_type |= KORV_FLAG_SAMPLING_1X1;
  if (image.sampling == KORV_SAMPLING_2X2) h.image_type |= KORV_FLAG_SAMPLING_2X2;
  if (image.half_height) {
    h.image_type |= KORV_FLAG_HALF_HEIGHT;
    // The stored height is the halved one, rounded down: 101 becomes 50.
    h.height >>= 1;
  }
  if (image.grey) h.image_type |= KORV_FLAG_GREY;
  if (image.palette) {
    // Keeps the flags in the upper four bits and sets the lower four to 1, the TGA type for
    // colour-mapped images.
    h.image_type = static_cast<uint8_t>((h.image_type & 0xF0) | 1);
    h.colormap_type = 1;
  } else {
    h.colormap_type = 0;
  }
  h.id_length = 0;
  h.qfactor = image.qfactor;
  return h;
}

std::array<uint8_t, KORV_SCAN_OFFSET> korv_encode_header(const KorvHeader& h) {
  std::array<uint8_t, KORV_SCAN_OFFSET> b{};
  std::copy(KORV_MAGIC.begin(), KORV_MAGIC.end(), b.begin());
  TgaHeader t = tga_make_header({.width = h.width,
                                 .height = h.height,
                                 .bits = h.bits,
                                 .x_origin = h.x_origin,
                                 .y_origin = h.y_origin,
                                 .descriptor = h.descriptor,
                                 .map = {h.colormap_type, h.colormap_first, h.colormap_length, h.colormap_entry_size}});
  // The image type carries KORV's own flags.
  t.id_length = h.id_length;
  // Set after tga_make_header, which is not given this value.
  t.image_type = h.image_type;
  std::memcpy(b.data() + KORV_MAGIC.size(), &t, sizeof t);
  write_le16(b.data() + KORV_MAGIC.size() + sizeof t, h.qfactor);
  return b;
}

bool korv_decode_header(std::span<const uint8_t> bytes, KorvHeader* header) {
  // The size test comes first, so the magic and the fields are read within the span.
  if (bytes.size() < KORV_SCAN_OFFSET || !std::equal(KORV_MAGIC.begin(), KORV_MAGIC.end(), bytes.begin())) return false;
  *header = header_from_tga(header_from<TgaHeader>(bytes.data() + KORV_MAGIC.size()));
  header->qfactor = read_le16(bytes.data() + KORV_MAGIC.size() + KORV_HEADER_BYTES);
  return true;
}

KorvLayout korv_layout(const KorvHeader& h) {
  KorvLayout l{};
  // Looks at descriptor bits 4 and 5 together: 0x20 and 0x30 mean top-down, 0x00 and 0x10 do not.
  l.top_down = (h.descriptor & 0x30) >= 0x20;
  l.half_height = (h.image_type & KORV_FLAG_HALF_HEIGHT) != 0;
  l.grey = (h.image_type & KORV_FLAG_GREY) != 0;
  // 1x1 wins when both flags are set, as for a grey image built with 2x2 sampling; neither flag
  // means 2x1.
  l.sampling = (h.image_type & KORV_FLAG_SAMPLING_1X1) != 0   ? KORV_SAMPLING_1X1
               : (h.image_type & KORV_FLAG_SAMPLING_2X2) != 0 ? KORV_SAMPLING_2X2
                                                              : KORV_SAMPLING_2X1;
  l.scan_offset = KORV_SCAN_OFFSET + (h.colormap_type == 1 ? KORV_PALETTE_BYTES : 0);
  return l;
}

CodecStatus korv_write_header(int handle, const KorvHeader& header, const uint8_t* palette) {
  const auto bytes = korv_encode_header(header);
  if (file_write(handle, bytes.data(), bytes.size()) != bytes.size()) return ERR_WRITE;
  // The palette is used only for type 1, directly after the header, where korv_layout counts it.
  if (header.colormap_type == 1 && file_write(handle, palette, KORV_PALETTE_BYTES) != KORV_PALETTE_BYTES)
    return ERR_WRITE;
  return 0;
}

CodecStatus korv_read_header(int handle, KorvHeader* header, std::array<uint8_t, KORV_PALETTE_BYTES>* palette) {
  std::array<uint8_t, KORV_SCAN_OFFSET> bytes{};
  if (file_read(handle, bytes.data(), bytes.size()) != bytes.size()) return ERR_READ;
  // Decoded before the palette is read, because the type tells whether one follows; otherwise the
  // caller's palette is left untouched.
  if (!korv_decode_header(bytes, header)) return ERR_BAD_FORMAT;
  if (header->colormap_type == 1 && file_read(handle, palette->data(), KORV_PALETTE_BYTES) != KORV_PALETTE_BYTES)
    return ERR_READ;
  return 0;
}
