/*
 * Builds resized and rotated images through the row transfer functions. Both in-place operations
 * go through replace_image, which allocates a new image, lets a callback fill its rows and swaps
 * it in only after success. Resizing walks the source rows forward and repeats or drops pixels by
 * per-axis counts. Rotation walks the target pixels and looks each one up in the source, so it
 * needs source rows in scattered order and gets them through RowWindow.
 */
#include "core/bitmap_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/decode_scale.h"
#include "core/errors.h"
#include "core/line_convert.h"
#include "core/storage.h"
#include "platform/memory/heap_buffer.h"

namespace {

using platform::HeapBuffer;

// Flags a new image inherits from the one it is made from.
constexpr uint16_t kInheritedFlags = BMF_GREY | BMF_OPTIMIZED;
// Rotation reads its source through a window of rows around the row last needed.
constexpr uint32_t kRotateCacheBytes = 1 << 20;

// Adding 0.5 and truncating rounds positive values to the nearest integer, while negative ones
// move toward zero: the sine of 30 degrees is stored as 5000, that of 210 degrees as -4999.
std::array<int16_t, 360> make_table(double (*f)(double)) {
  std::array<int16_t, 360> t{};
  for (int i = 0; i < 360; ++i) t[i] = static_cast<int16_t>(static_cast<int>(10000.0 * f(i * M_PI / 180.0) + 0.5));
  return t;
}

void copy_pixel(uint8_t* dst, uint32_t dx, const uint8_t* src, uint32_t sx, int bpp) {
  if (bpp == 1 || bpp == 4) {
    pixel_copy_packed(dst, dx * bpp, src, sx * bpp, bpp);
    return;
  }
  const int n = bpp / 8;
  std::memcpy(dst + dx * n, src + sx * n, n);
}

// One direction of a scaling. Source position p yields step + table[p & 0xFF] target positions, a
// pattern that repeats every 256 source positions; a count of 0 drops the position. fitted caps
// the positions produced, and bitmap_resize refuses an axis where it is 0.
struct Axis {
  uint16_t step;
  uint8_t table[256];
  uint32_t fitted;
  int uses(uint32_t p) const { return step + table[p & 0xFF]; }
};

Axis make_axis(uint32_t source, uint32_t target) {
  Axis a{};
  a.fitted = scale_axis_init(source, target, &a.step, a.table);
  return a;
}

// Must run after bitmap_init and bitmap_allocate. Or-ing in just the inherited bits keeps the
// storage flags the new image already has.
void copy_attributes(const BitMap& from, BitMap& to) {
  to.Origin = from.Origin;
  to.Palette = from.Palette;
  to.Format = from.Format;
  to.XPosition = from.XPosition;
  to.YPosition = from.YPosition;
  to.FileSize = from.FileSize;
  to.FileName = from.FileName;
  to.ColorOrder = from.ColorOrder;
  to.Flags = static_cast<uint16_t>(to.Flags | (from.Flags & kInheritedFlags));
}

// Source rows of a rotation, read a window at a time.
class RowWindow {
 public:
  explicit RowWindow(BitMap& bm) : bm_(bm) {
    // Needs a Height of at least 1, because clamp requires its upper bound not to lie below the
    // lower. Rows of 4096 bytes give a window of 256 rows, or the whole image if it is shorter.
    uint32_t rows = std::clamp<uint32_t>(kRotateCacheBytes / std::max<uint32_t>(bm.BytesPerLine, 1), 1, bm.Height);
    // Halves the window until an allocation succeeds. A single row is still enough to rotate with,
    // at the price of more reads.
    for (; rows >= 1 && !buffer_.ok(); rows /= 2) {
      buffer_ = HeapBuffer(size_t{rows} * bm.BytesPerLine);
      capacity_ = rows;
      if (rows == 1) break;
    }
  }
  bool ok() const { return buffer_.ok(); }
  // The stored row, or null with *error set when it cannot be read.
  const uint8_t* row(int stored, ErrorCode* error) {
    if (stored < first_ || stored >= first_ + held_) {
      // Puts the wanted row in the middle, as the next pixels may step to either side of it. With
      // a capacity of 256, row 1000 starts the window at 872; in an image of 1050 rows only 178
      // are then left to hold.
      first_ = std::max(0, stored - static_cast<int>(capacity_ / 2));
      held_ = std::min<int>(static_cast<int>(capacity_), bm_.Height - first_);
      for (int i = 0; i < held_; ++i) {
        int got = bitmap_get_row(bm_, buffer_.data() + size_t{static_cast<uint32_t>(i)} * bm_.BytesPerLine, first_ + i,
                                 bm_.BytesPerLine);
        if (got < 0) {
          // Marks the window empty, so that a later call reads again instead of returning rows
          // from a half-filled buffer.
          held_ = 0;
          *error = failure_code(got);
          return nullptr;
        }
      }
    }
    // The pointer is good only until a call for a row outside the window refills the buffer.
    return buffer_.data() + size_t{static_cast<uint32_t>(stored - first_)} * bm_.BytesPerLine;
  }

 private:
  BitMap& bm_;
  HeapBuffer buffer_;
  uint32_t capacity_ = 0;
  int first_ = 0, held_ = 0;
};

// Works backwards: the offset of each target pixel from the centre is turned to find its source
// pixel, so rounding cannot leave holes between mapped pixels. Target pixels that fall outside the
// source stay 0.
ErrorCode write_rotated(BitMap& source, BitMap& target, int angle) {
  RowWindow window(source);
  HeapBuffer out(target.BytesPerLine + 8u);
  if (!window.ok() || !out.ok()) return ERR_NO_MEMORY;
  const int hw = (source.Width + 1) / 2, hh = (source.Height + 1) / 2;
  const int nw = target.Width, nh = target.Height, bpp = source.BitsPerPixel;
  const bool bottom_up = source.Origin == ORIGIN_BOTTOM_LEFT || source.Origin == ORIGIN_BOTTOM_RIGHT;
  for (int k = 0; k < nh; ++k) {
    // Needed for every row: pixels outside the source are skipped and 1-bit pixels are only ever
    // set, so bits of the previous row would show through.
    out.zero();
    for (int l = 0; l < nw; ++l) {
      int u, v;
      // Rows go in as x and columns as y, both as centre minus position. That negation is a half
      // turn, which the 180 in bitmap_rotate's angle cancels.
      bitmap_rotate_point(nh / 2 - k, nw / 2 - l, &u, &v, angle);
      int o = hh + u, m = hw + v;
      if (o < 0 || o >= source.Height || m < 0 || m >= source.Width) continue;
      ErrorCode error = ERR_OK;
      const uint8_t* src = window.row(bottom_up ? source.Height - 1 - o : o, &error);
      if (src == nullptr) return error;
      pixel_copy(l, out.data(), m, src, bpp);
    }
    int put = bitmap_put_row(target, out.data(), k, target.BytesPerLine);
    if (put < 0) return failure_code(put);
  }
  return ERR_OK;
}

// Makes a new image of bm's depth with fill and puts it in bm's place once it is
// complete; a failure releases the new storage and leaves bm as it was.
template <typename Fill>
ErrorCode replace_image(BitMap& bm, int width, int height, StorePrefs prefs, Fill fill) {
  BitMap next;
  bitmap_init(next, width, height, bm.BitsPerPixel);
  ErrorCode result = bitmap_allocate(next, prefs);
  if (result != ERR_OK) return result;
  // Comes before fill, so that fill can override an attribute, as the rotation does with Origin.
  copy_attributes(bm, next);
  result = fill(next);
  if (result != ERR_OK) {
    bitmap_free(next);
    return result;
  }
  // The old storage has to be released first, since bitmap_copy_record overwrites the fields that
  // lead to it. Afterwards next shares its storage with bm and must not be freed.
  bitmap_free(bm);
  bitmap_copy_record(bm, next);
  return ERR_OK;
}

}  // namespace

// The table is built on the first call and kept; C++ makes the initialization of a local static
// thread-safe.
const std::array<int16_t, 360>& sine_table() {
  static const auto table = make_table([](double r) { return std::sin(r); });
  return table;
}

const std::array<int16_t, 360>& cosine_table() {
  static const auto table = make_table([](double r) { return std::cos(r); });
  return table;
}

void pixel_copy(int dx, uint8_t* dst, int sx, const uint8_t* src, int bpp) {
  switch (bpp) {
    case 8:
    case 16:
    case 24:
    case 32: std::memcpy(dst + dx * (bpp / 8), src + sx * (bpp / 8), bpp / 8); return;
    case 4: {
      // Even columns sit in the high nibble. Source column 3 is the low half of src[1];
      // destination column 2 replaces the high half of dst[1] and keeps the low half.
      uint8_t nibble = (sx & 1) ? src[sx / 2] & 0x0F : src[sx / 2] >> 4;
      uint8_t& byte = dst[dx / 2];
      byte =
          (dx & 1) ? static_cast<uint8_t>((byte & 0xF0) | nibble) : static_cast<uint8_t>((byte & 0x0F) | nibble << 4);
      return;
    }
    case 1:
      if (src[sx / 8] & (0x80 >> (sx % 8))) dst[dx / 8] |= static_cast<uint8_t>(0x80 >> (dx % 8));
      return;
    default: return;
  }
}

// The angle must be 0 to 359, as it indexes the tables unchecked. The division takes the tables'
// factor of 10000 out again.
int bitmap_rotate_point(int x, int y, int* x_out, int* y_out, int angle) {
  const int32_t s = sine_table()[angle], c = cosine_table()[angle];
  *x_out = static_cast<int>((c * x - s * y + 5000) / 10000);
  *y_out = static_cast<int>((c * y + s * x + 5000) / 10000);
  return *y_out;
}

int16_t bitmap_rotate_max4(const int16_t* v, int i, int j, int k, int l) { return std::max({v[i], v[j], v[k], v[l]}); }
int16_t bitmap_rotate_min4(const int16_t* v, int i, int j, int k, int l) { return std::min({v[i], v[j], v[k], v[l]}); }

// Scales each used source row once into out and writes it as often as y.uses asks. Rows keep their
// stored order, which is why the destination takes over the source's Origin. Flags and FileName
// are not set here; bitmap_resize_in_place gets them through copy_attributes.
ErrorCode bitmap_resize(BitMap& source, BitMap& destination) {
  if (source.Width <= 0 || source.Height <= 0 || destination.Width <= 0 || destination.Height <= 0)
    return ERR_OUT_OF_RANGE;
  const Axis x = make_axis(source.Width, destination.Width), y = make_axis(source.Height, destination.Height);
  if (x.fitted == 0 || y.fitted == 0) return ERR_OUT_OF_RANGE;
  HeapBuffer out(destination.BytesPerLine + 8u), in(source.BytesPerLine);
  if (!out.ok() || !in.ok()) return ERR_NO_MEMORY;
  const int bpp = source.BitsPerPixel;
  int produced = 0;
  for (int r = 0; r < source.Height && produced < static_cast<int>(y.fitted); ++r) {
    int repeats = y.uses(r);
    // A dropped row is not even read. The skip comes before out is cleared, so out still holds the
    // last written row when the loop after this one needs it.
    if (repeats == 0) continue;
    int got = bitmap_get_row(source, in.data(), r, source.BytesPerLine);
    if (got < 0) return failure_code(got);
    out.zero();
    uint32_t column = 0;
    for (int c = 0; c < source.Width && column < x.fitted; ++c)
      for (int k = x.uses(c); k > 0 && column < x.fitted; --k) copy_pixel(out.data(), column++, in.data(), c, bpp);
    // The last pixel fills the columns the scaling leaves over.
    for (; column > 0 && column < static_cast<uint32_t>(destination.Width); ++column)
      copy_pixel(out.data(), column, out.data(), column - 1, bpp);
    for (; repeats > 0 && produced < static_cast<int>(y.fitted); --repeats) {
      int put = bitmap_put_row(destination, out.data(), produced++, destination.BytesPerLine);
      if (put < 0) return failure_code(put);
    }
  }
  // The last row fills the rows the scaling leaves over, as the last column does.
  for (; produced > 0 && produced < destination.Height; ++produced) {
    int put = bitmap_put_row(destination, out.data(), produced, destination.BytesPerLine);
    if (put < 0) return failure_code(put);
  }
  destination.ColorOrder = source.ColorOrder;
  destination.Origin = source.Origin;
  destination.Format = source.Format;
  destination.XPosition = source.XPosition;
  destination.YPosition = source.YPosition;
  destination.Palette = source.Palette;
  return ERR_OK;
}

ErrorCode bitmap_resize_in_place(BitMap& bm, int width, int height) {
  if (width == bm.Width && height == bm.Height) return ERR_OK;
  if (width <= 0 || height <= 0) return ERR_OUT_OF_RANGE;
  return replace_image(bm, width, height, STORE_ANY, [&](BitMap& resized) { return bitmap_resize(bm, resized); });
}

// Positive degrees turn the picture counter-clockwise. Without enlarge the size stays and whatever
// turns past the edges is cut off; with it the new size is the box around the turned corners.
ErrorCode bitmap_rotate(BitMap& bm, int degrees, int enlarge) {
  if (degrees == 0) return ERR_OK;
  if (bm.Width <= 0 || bm.Height <= 0) return ERR_OUT_OF_RANGE;
  // The second modulo makes negative remainders valid table indexes: 270 degrees gives -90 and
  // then 270.
  const int angle = ((180 - degrees) % 360 + 360) % 360;
  int width = bm.Width, height = bm.Height;
  if (enlarge) {
    const int hw = (bm.Width + 1) / 2, hh = (bm.Height + 1) / 2;
    const int corners[4][2] = {{-hw, hh}, {hw, hh}, {-hw, -hh}, {hw, -hh}};
    int16_t xs[4], ys[4];
    for (int i = 0; i < 4; ++i) {
      int xo, yo;
      bitmap_rotate_point(corners[i][0], corners[i][1], &xo, &yo, angle);
      xs[i] = static_cast<int16_t>(xo);
      ys[i] = static_cast<int16_t>(yo);
    }
    // Clearing the low bit keeps the size even. For a 100 x 50 image turned by 90 degrees xs runs
    // from -24 to 25, so 49 + 1 gives a width of 50; the height comes out as 100.
    width = (bitmap_rotate_max4(xs, 0, 1, 2, 3) - bitmap_rotate_min4(xs, 0, 1, 2, 3) + 1) & ~1;
    height = (bitmap_rotate_max4(ys, 0, 1, 2, 3) - bitmap_rotate_min4(ys, 0, 1, 2, 3) + 1) & ~1;
    if (width <= 0 || height <= 0) return ERR_OUT_OF_RANGE;
  }
  return replace_image(bm, width, height, STORE_EXTENDED, [&](BitMap& rotated) {
    // write_rotated produces lines from the top down, whatever the row order of the source.
    rotated.Origin = ORIGIN_TOP_LEFT;
    return write_rotated(bm, rotated, angle);
  });
}
