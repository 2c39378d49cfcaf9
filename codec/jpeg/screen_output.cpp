#include "codec/jpeg/screen_output.h"

#include <algorithm>
#include <cstring>

#include "codec/jpeg/decode_target.h"
#include "codec/jpeg/line_average.h"
#include "core/decode_scale.h"
#include "platform/bus/address_space.h"

namespace {

constexpr uint32_t kVgaWindowBytes = 0x10000;
constexpr uint32_t kBoardWindowBytes = 0x8000;

// One axis of the picture on the screen: an image position p is shown when
// kept(p), at before(p), the positions kept ahead of it. Without reduction
// every position is kept in place.
class Axis {
 public:
  Axis(uint16_t step, const uint8_t* marks) : step_(step), marks_(marks) {
    for (int i = 0; i < 256; ++i)
      prefix_[i + 1] = static_cast<uint16_t>(prefix_[i] + (marks == nullptr ? 0 : marks[i]));
  }
  bool kept(uint32_t p) const { return step_ != 0 || (marks_ != nullptr && marks_[p % 256] != 0); }
  uint32_t before(uint32_t p) const { return p * step_ + (p / 256) * prefix_[256] + prefix_[p % 256]; }

 private:
  uint16_t step_;
  const uint8_t* marks_;
  std::array<uint16_t, 257> prefix_{};
};

// A reduction keeps a position once or drops it: the counts of decode_scale are 0 or 1.
Axis axis_x() {
  return decode_target.screen.scale == 1 ? Axis(1, nullptr) : Axis(decode_scale.step_x, decode_scale.dist_x);
}
Axis axis_y() {
  return decode_target.screen.scale == 1 ? Axis(1, nullptr) : Axis(decode_scale.step_y, decode_scale.dist_y);
}

void select_page(uint16_t page) {
  DecodeScreen& s = decode_target.screen;
  if (s.page == static_cast<int16_t>(page)) return;
  s.page_select(page);
  s.page = static_cast<int16_t>(page);
}

// n bytes at byte `at` of the line, window by window.
void put_bytes(const ScreenLine& line, uint32_t at, const uint8_t* bytes, uint32_t n) {
  const uint16_t segment = decode_target.screen.segment;
  if (!line.crosses) {
    select_page(line.page);
    platform::address_copy_in(segment, static_cast<uint16_t>(line.offset + at), bytes, n);
    return;
  }
  const uint32_t window = decode_target.screen.vga_rows ? kVgaWindowBytes : kBoardWindowBytes;
  uint32_t linear = uint32_t{line.page} * window + line.offset + at;
  while (n > 0) {
    const uint32_t offset = linear % window, piece = std::min(n, window - offset);
    select_page(static_cast<uint16_t>(linear / window));
    platform::address_copy_in(segment, static_cast<uint16_t>(offset), bytes, piece);
    bytes += piece;
    linear += piece;
    n -= piece;
  }
}

// The bytes of screen line i of the band: a staging row, or for the second
// line of a doubled row its average with the next row of the band (the
// band's last row is repeated).
const uint8_t* line_source(const ScreenBand& b, uint16_t i, uint8_t* average) {
  const uint16_t r = static_cast<uint16_t>(b.row0 + i / b.per_row);
  if (b.per_row == 1 || i % 2 == 0 || r + 1 == b.row0 + b.rows) return jpeg_band_row_ptrs[r];
  const uint16_t p = jpeg_scan.bytes_per_pixel;
  korv_average_lines(average, jpeg_band_row_ptrs[r], jpeg_band_row_ptrs[r + 1], uint32_t{jpeg_scan.mcu_width} * p, p);
  return average;
}

}  // namespace

void screen_output_start() {
  for (auto& row : jpeg_band_rows) row.fill(0);
}

ScreenBand screen_band_lines(const BandUnitRect& rect) {
  const DecodeTarget& d = decode_target;
  const DecodeScreen& s = d.screen;
  ScreenBand b{};
  b.per_row = s.double_lines ? 2 : 1;
  b.row0 = rect.y0;
  const Axis ax = axis_x(), ay = axis_y();
  b.base_x = s.origin_x + static_cast<int32_t>(ax.before(jpeg_scan.block_x));
  const uint32_t height = d.height;
  const auto line_of = [&](uint32_t n) { return s.origin_y + static_cast<int32_t>(ay.before(n)); };
  // Lines only rise through a bottom-up image.
  const uint32_t first = (uint32_t{jpeg_scan.block_y} + rect.y0) * b.per_row;
  b.off_screen = !d.file_top_down && line_of(first) >= s.height;
  if (rect.x0 > rect.x1 || rect.y0 > rect.y1 || b.base_x >= s.width) return b;
  b.rows = static_cast<uint16_t>(rect.y1 - rect.y0 + 1);
  const uint16_t count = static_cast<uint16_t>(b.rows * b.per_row);
  for (uint16_t i = 0; i < count; ++i) {
    const uint32_t row = first + i;  // in the order the file stores them
    if (row >= height) break;
    const uint32_t n = d.file_top_down ? height - 1 - row : row;  // from the image's bottom
    const int32_t line = line_of(n);
    if (!ay.kept(n) || line >= s.height) continue;
    ScreenLine& l = b.lines[i];
    int16_t page = 0;
    *s.row_split = false;
    s.row_address(&l.offset, &page, static_cast<int16_t>(b.base_x), static_cast<int16_t>(line), -1);
    l.page = static_cast<uint16_t>(page);
    l.crosses = *s.row_split;
    *s.row_split = false;
    l.shown = b.any_shown = true;
  }
  return b;
}

ScreenColumns screen_mcu_columns(const ScreenBand& b, const BandUnitRect& rect, uint16_t k) {
  ScreenColumns c{};
  if (!b.any_shown) return c;
  const uint32_t width = jpeg_scan.mcu_width, left = uint32_t{k} * width;
  const uint32_t first = std::max<uint32_t>(left, rect.x0), last = std::min<uint32_t>(left + width - 1, rect.x1);
  const Axis ax = axis_x();
  for (uint32_t u = first; u <= last; ++u) {
    const uint32_t column = jpeg_scan.block_x + u;
    if (!ax.kept(column)) continue;
    const DecodeScreen& s = decode_target.screen;
    const int32_t x = s.origin_x + static_cast<int32_t>(ax.before(column));
    if (x >= s.width) break;
    if (c.count == 0) c.x = x;
    c.staged[c.count++] = static_cast<uint8_t>(u - left);
  }
  return c;
}

void screen_put_mcu(const ScreenBand& b, const ScreenColumns& c) {
  if (c.count == 0) return;
  const uint16_t p = jpeg_scan.bytes_per_pixel;
  const uint32_t at = static_cast<uint32_t>(c.x - b.base_x) * p;
  std::array<uint8_t, JPEG_BAND_ROW_BYTES> average{}, packed{};
  const uint16_t count = static_cast<uint16_t>(b.rows * b.per_row);
  // Columns in one piece need no packing.
  const bool contiguous = c.staged[c.count - 1] - c.staged[0] == c.count - 1;
  for (uint16_t i = 0; i < count; ++i) {
    if (!b.lines[i].shown) continue;
    const uint8_t* source = line_source(b, i, average.data());
    if (contiguous) {
      put_bytes(b.lines[i], at, source + size_t{c.staged[0]} * p, uint32_t{c.count} * p);
      continue;
    }
    for (uint16_t j = 0; j < c.count; ++j) std::memcpy(&packed[size_t{j} * p], source + size_t{c.staged[j]} * p, p);
    put_bytes(b.lines[i], at, packed.data(), uint32_t{c.count} * p);
  }
}
