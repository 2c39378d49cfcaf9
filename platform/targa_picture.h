// What the TARGA board's own monitor shows: board lines 479 (top) down to 0
// (bottom), 512 pixels each, as R, G, B. 8-bit pixels are grey levels, 5-5-5
// words and B, G, R bytes their colours. Black while the board's display is
// off (control-word state bits 0-1 clear); empty without a board.
#pragma once
#include <cstdint>
#include <vector>

namespace platform {

inline constexpr int kTargaPictureWidth = 512;
inline constexpr int kTargaPictureHeight = 480;

struct TargaPicture {
  uint16_t width = 0;
  uint16_t height = 0;
  std::vector<uint8_t> rgb;  // R, G, B per pixel, top line first
  bool operator==(const TargaPicture&) const = default;
};

TargaPicture render_targa_picture();

}  // namespace platform
