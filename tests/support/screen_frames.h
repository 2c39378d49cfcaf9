// The screen's frame files as a person sees them: read back in the test
// process, cut into the rectangle a picture lies in and the rest, and a
// peer's picture as a display of a given depth shows it.
#pragma once
#include <png.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/peer_tools.h"

// A frame file (an 8-bit RGB PNG), decoded by libpng.
inline bool read_frame_png(const std::string& path, peers::Rgb* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) return false;
  *out = {static_cast<int>(image.width), static_cast<int>(image.height), std::move(pixels)};
  return true;
}

// A rectangle of a frame: columns from x, lines from y up from the bottom.
inline peers::Rgb region(const peers::Rgb& frame, int x, int y, int width, int height) {
  peers::Rgb out{width, height, std::vector<uint8_t>(size_t{3} * width * height)};
  for (int row = 0; row < height; ++row) {
    const int from = frame.height - y - height + row;
    std::memcpy(&out.pixels[size_t{3} * row * width], &frame.pixels[(size_t(from) * frame.width + x) * 3],
                size_t{3} * width);
  }
  return out;
}

// True when every pixel outside the rectangle has one colour: what was there
// before (an 8-bit display shows it through palette entry 0).
inline bool rest_untouched(const peers::Rgb& frame, int x, int y, int width, int height) {
  const uint8_t* first = nullptr;
  for (int row = 0; row < frame.height; ++row)
    for (int column = 0; column < frame.width; ++column) {
      const int line = frame.height - 1 - row;
      if (column >= x && column < x + width && line >= y && line < y + height) continue;
      const uint8_t* p = &frame.pixels[(size_t(row) * frame.width + column) * 3];
      if (first == nullptr) first = p;
      if (!std::equal(p, p + 3, first)) return false;
    }
  return true;
}

// What a display of this depth keeps of a colour: the DAC's six bits, or
// five bits a component, each widened back as the screen shows it.
inline peers::Rgb as_shown(peers::Rgb picture, int display) {
  for (uint8_t& c : picture.pixels) {
    if (display == 8) c = static_cast<uint8_t>((c >> 2) << 2 | c >> 6);
    if (display == 16) c = static_cast<uint8_t>((c >> 3) << 3 | c >> 5);
  }
  return picture;
}
