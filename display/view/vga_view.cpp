/*
 * Paints a whole bitmap on the VGA screen: settles a display mode, loads the palette on an 8-bit
 * display, then fetches the rows from storage one at a time and hands them to the row writer. At
 * the image's own size the rows go out unchanged; otherwise one axis table repeats or drops pixels
 * across and another does so for lines. The mode comes first because its depth and size decide the
 * later steps.
 */
#include "display/view/vga_view.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/decode_scale.h"
#include "core/errors.h"
#include "core/line_convert.h"
#include "display/vga/display_settings.h"
#include "display/hicolor/hicolor_mode.h"
#include "display/view/svga_mode.h"
#include "display/view/vga_adapter_limits.h"
#include "display/vga/vga_bios.h"
#include "display/view/vga_rows.h"
#include "display/view/vga_screen.h"
#include "platform/memory/heap_buffer.h"

namespace {

struct Screen {
  uint16_t type = 0;
  uint16_t width = 0;
  uint16_t height = 0;
};

// Storage rows top line first.
int storage_row(const BitMap& bm, int i) { return bm.Origin >= ORIGIN_TOP_LEFT ? i : bm.Height - 1 - i; }

// Every line goes to the row writer, which leaves those off the screen: an
// image reaching past the top still shows its lower lines.
ErrorCode paint_same_size(BitMap& bm, const Screen& s, uint8_t* row) {
  const uint32_t size = static_cast<uint16_t>(bm.Width) | static_cast<uint32_t>(bm.Height) << 16;
  for (int i = 0; i < bm.Height; ++i) {
    if (int read = bitmap_get_row(bm, row, storage_row(bm, i), bm.BytesPerLine); read < 0) return failure_code(read);
    vga_put_bitmap_row(bm, row, size, i, s.type, s.width, s.height);
  }
  return ERR_OK;
}

// One axis of the scaling: the output size and how often each source
// position is repeated.
struct Axis {
  uint32_t fitted;
  // Repeats given to every position before extra is added: whole 1 with 128 of the 256 extras set
  // turns 256 pixels into 384.
  uint16_t whole;
  std::array<uint8_t, 256> extra;  // 1: once more at this position of every 256
};

Axis axis(uint32_t source, uint32_t target) {
  Axis a{};
  a.fitted = scale_axis_init(source, target, &a.whole, a.extra.data());
  return a;
}

// Positions count pixels. Pixels of 1 and 4 bits share bytes and are copied by bit offset; the
// others go by whole bytes, 15 bits rounding up to 2.
void copy_pixel(const BitMap& bm, const uint8_t* source, uint32_t from, uint8_t* out, uint32_t to) {
  const int bpp = bm.BitsPerPixel;
  if (bpp == 1 || bpp == 4) {
    pixel_copy_packed(out, to * static_cast<uint32_t>(bpp), source, from * static_cast<uint32_t>(bpp), bpp);
    return;
  }
  const uint32_t bytes = static_cast<uint32_t>(bpp + 7) / 8;
  std::memcpy(out + to * bytes, source + from * bytes, bytes);
}

// The source row across the output width; its last pixel fills the rest.
void expand_row(const BitMap& bm, const uint8_t* source, const Axis& h, uint8_t* out) {
  uint32_t c = 0, l = 0;
  const uint32_t last = static_cast<uint32_t>(bm.Width) - 1;
  while (c < h.fitted) {
    // A count of 0 drops this source pixel, which is how a row shrinks.
    uint32_t repeats = h.whole + h.extra[l % 256];
    for (uint32_t k = 0; k < repeats && c < h.fitted; ++k) copy_pixel(bm, source, l, out, c++);
    if (l == last) break;
    ++l;
  }
  while (c < h.fitted) copy_pixel(bm, source, last, out, c++);
}

ErrorCode paint_scaled(BitMap& bm, const Screen& s, int width, int height, uint8_t* row) {
  // Tested before the casts to unsigned, where a negative size would turn huge; expand_row also
  // needs at least one source pixel.
  if (bm.Width <= 0 || bm.Height <= 0 || width <= 0 || height <= 0) return ERR_OUT_OF_RANGE;
  const Axis h = axis(static_cast<uint32_t>(bm.Width), static_cast<uint32_t>(width));
  const Axis v = axis(static_cast<uint32_t>(bm.Height), static_cast<uint32_t>(height));
  if (h.fitted == 0 || v.fitted == 0) return ERR_OUT_OF_RANGE;
  platform::HeapBuffer line(static_cast<size_t>(width) * 4 + 16);
  if (!line.ok()) return ERR_NO_MEMORY;
  line.zero();
  // The width is the fitted one but the height is the one asked, so the row writer places the
  // picture by its full height.
  const uint32_t size = h.fitted | static_cast<uint32_t>(height) << 16;
  uint32_t j = 0;
  for (int i = 0; i < bm.Height; ++i) {
    uint32_t repeats = v.whole + v.extra[static_cast<uint32_t>(i) % 256];
    // A dropped line is not even read from storage.
    if (repeats == 0) continue;
    if (int read = bitmap_get_row(bm, row, storage_row(bm, i), bm.BytesPerLine); read < 0) return failure_code(read);
    expand_row(bm, row, h, line.data());
    for (uint32_t r = 0; r < repeats && j < v.fitted; ++r, ++j)
      vga_put_bitmap_row(bm, line.data(), size, static_cast<int>(j), s.type, s.width, s.height);
  }
  // Where the fitted height falls short of the height asked, the last expanded line is repeated
  // down to the end.
  for (; j < static_cast<uint32_t>(height); ++j)
    vga_put_bitmap_row(bm, line.data(), size, static_cast<int>(j), s.type, s.width, s.height);
  return ERR_OK;
}

}  // namespace

ErrorCode vga_view_bitmap(BitMap& bm, int16_t width, int16_t height) {
  int w = width == 0 ? bm.Width : width;
  int h = height == 0 ? bm.Height : height;
  Screen s;
  if (vga_try_hicolor_mode(&s.type, &s.width, &s.height) == 0) {
    vga_display_bpp = 8;
    vga_set_resolution(vga_max_resolution);
    vga_get_adapter_limits(&s.type, &s.width, &s.height);
  }
  // Without a VGA mode nothing can be painted, whatever the image's depth.
  if (!vga_screen_type_shows(s.type)) return ERR_UNSUPPORTED;
  if (vga_display_bpp <= 8 && bm.BitsPerPixel > 8) return ERR_TOO_MANY_COLORS;
  // Painting uses the type and size settled here, not the limits tested above.
  VgaSize nominal = vga_nominal_size(vga_max_resolution);
  s = {0, nominal.width, nominal.height};
  svga_pick_mode(&s.type, &s.width, &s.height);
  if (vga_display_bpp <= 8) vga_load_palette(bm.Palette.data());
  // An 800x600 image at its own size on a 640x480 screen becomes 640x480 here, so it is scaled
  // down rather than cropped. Each side is limited separately, so the proportions may change.
  w = std::min<int>(w, s.width);
  h = std::min<int>(h, s.height);
  platform::HeapBuffer row(bm.BytesPerLine);
  if (!row.ok()) return ERR_NO_MEMORY;
  if (w == bm.Width && h == bm.Height) return paint_same_size(bm, s, row.data());
  return paint_scaled(bm, s, w, h, row.data());
}
