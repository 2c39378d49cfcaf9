/*
 * Shows one BitMap row on a VGA screen. The row is clipped to the screen, the visible pixels are
 * converted to the display's 1, 2 or 3 bytes each in a work buffer on the stack, and the result
 * goes to the span writer for the screen type. Palette pixels are looked up unless the display
 * itself uses indices, and direct-colour pixels are repacked as 5-5-5 or as R, G, B.
 */
#include "display/view/vga_rows.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "display/vga/display_settings.h"
#include "display/view/vga_spans.h"

namespace {

// Holds kMostPixels at 3 bytes each, 3072 bytes, so raising that limit means raising this one too.
constexpr int kWorkBytes = 3096;
constexpr int kMostPixels = 1024;

// Keeps the top five bits of each component, red highest: 255, 128, 8 gives 7C00h + 0200h + 1 =
// 7E01h.
uint16_t rgb555(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint16_t>((r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3);
}

uint8_t palette_index(const uint8_t* row, int bpp, int i) {
  switch (bpp) {
    case 1: return static_cast<uint8_t>(row[i >> 3] >> (7 - (i & 7)) & 1);
    // The even pixel is in the high nibble, the odd one in the low nibble.
    case 4: return static_cast<uint8_t>(row[i >> 1] >> ((i & 1) != 0 ? 0 : 4) & 0x0F);
    default: return row[i];
  }
}

// Pixels [first, first + count) of the row in the display's format.
void convert(const BitMap& bm, const uint8_t* row, int first, int count, int display_bytes, uint16_t* work) {
  auto* out = reinterpret_cast<uint8_t*>(work);
  const int bpp = bm.BitsPerPixel;
  const bool bgr = bm.ColorOrder == COLOR_ORDER_BGR;
  if (bpp <= 8) {
    for (int k = 0; k < count; ++k) {
      uint8_t index = palette_index(row, bpp, first + k);
      const uint8_t* rgb = &bm.Palette[index * 3u];
      // The index goes out unchanged, so the colours are right only while the DAC holds this
      // BitMap's palette.
      if (display_bytes == 1) out[k] = index;
      else if (display_bytes == 2) work[k] = rgb555(rgb[0], rgb[1], rgb[2]);
      else std::memcpy(out + 3 * k, rgb, 3);
    }
    return;
  }
  if (bpp == 16) {
    if (display_bytes == 2) {
      std::memcpy(out, row + 2 * first, 2u * static_cast<unsigned>(count));
      return;
    }
    for (int k = 0; k < count; ++k) {
      // The low byte comes first; five bits shifted back up give at most 31 << 3 = 248.
      unsigned word = row[2 * (first + k)] | row[2 * (first + k) + 1] << 8;
      out[3 * k] = static_cast<uint8_t>((word >> 10 & 0x1F) << 3);
      out[3 * k + 1] = static_cast<uint8_t>((word >> 5 & 0x1F) << 3);
      out[3 * k + 2] = static_cast<uint8_t>((word & 0x1F) << 3);
    }
    return;
  }
  const int bytes = bpp / 8;  // 3 or 4
  const uint8_t* source = row + bytes * first;
  if (display_bytes == 2) {
    vga_pack_rgb555_row(work, source, count, bytes, bgr);
    return;
  }
  for (int k = 0; k < count; ++k) {
    const uint8_t* p = source + bytes * k;
    out[3 * k] = bgr ? p[2] : p[0];
    out[3 * k + 1] = p[1];
    out[3 * k + 2] = bgr ? p[0] : p[2];
  }
}

}  // namespace

void vga_pack_rgb555_row(uint16_t* out, const uint8_t* source, int count, int bytes_per_pixel, int bgr) {
  // Other pixel sizes leave out untouched.
  if (bytes_per_pixel != 3 && bytes_per_pixel != 4) return;
  for (int k = 0; k < count; ++k) {
    const uint8_t* p = source + bytes_per_pixel * k;
    out[k] = bgr != 0 ? rgb555(p[2], p[1], p[0]) : rgb555(p[0], p[1], p[2]);
  }
}

VgaRowResult vga_put_bitmap_row(const BitMap& bm, const uint8_t* row, uint32_t size, int line, int screen_type,
                                int screen_width, int screen_height) {
  const int bpp = bm.BitsPerPixel;
  const int display_bytes = vga_display_bpp == 24 ? 3 : vga_display_bpp == 16 ? 2 : 1;
  if (display_bytes == 1 && bpp > 8) return VGA_ROW_NOT_SHOWN;
  // A depth convert cannot handle draws nothing but still counts as shown, so the caller carries
  // on.
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return VGA_ROW_SHOWN;
  const int n = std::min<int>(static_cast<int>(size & 0xFFFF), kMostPixels);
  const int image_height = static_cast<int>(size >> 16);
  const int screen_row = screen_height - bm.YPosition - image_height + line;
  const int x = bm.XPosition;
  const int first = std::max(0, -x);  // pixels left of the screen
  // The least of the pixels left in the row, the room in the work buffer and the room to the right
  // edge; zero or less means the row is wholly off the side.
  const int count = std::min({n - first, kWorkBytes / display_bytes, screen_width - std::max(x, 0)});
  if (count <= 0) return VGA_ROW_SHOWN;
  std::array<uint16_t, kWorkBytes / 2> work;
  convert(bm, row, first, count, display_bytes, work.data());
  const auto* bytes = reinterpret_cast<const uint8_t*>(work.data());
  const int offset = std::max(x, 0) * display_bytes;
  // Stays ERR_OK for any other screen type, so such a row is reported as shown though nothing is
  // written.
  ErrorCode written = ERR_OK;
  if (screen_type == VGA_SCREEN_BANKED)
    written =
        svga_write_span(bytes, screen_row, offset, count * display_bytes, screen_width * display_bytes, screen_height);
  else if (screen_type == VGA_SCREEN_MODE13)
    written =
        vga13_write_span(bytes, screen_row, offset, count * display_bytes, screen_width * display_bytes, screen_height);
  return written == ERR_OK ? VGA_ROW_SHOWN : VGA_ROW_REFUSED;
}
