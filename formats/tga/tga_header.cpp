/*
 * Fills a TGA header from a layout; fields the layout does not name stay 0, and map type 1 alone
 * selects image type 1.
 */
#include "formats/tga/tga_header.h"

TgaHeader tga_make_header(const TgaLayout& layout) {
  TgaHeader h{};
  h.map_type = layout.map.type;
  h.image_type = layout.map.type == 1 ? 1 : 2;
  h.map_first = layout.map.first;
  h.map_length = layout.map.length;
  h.map_entry_bits = layout.map.entry_bits;
  h.x_origin = layout.x_origin;
  h.y_origin = layout.y_origin;
  h.width = layout.width;
  h.height = layout.height;
  h.bits = layout.bits;
  h.descriptor = layout.descriptor;
  return h;
}
