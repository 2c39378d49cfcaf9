/*
 * Turns the pixels of one MCU into level-shifted luminance and chrominance samples in the shared
 * jpeg_mcu_blocks. ycc_extract_mcu picks the layout from jpeg_scan, by_pixel_size picks the pixel
 * reader, and the H1V1 to H4V1 wrappers choose between a scalar loop over rgb_to_ycc_tables and an
 * AVX2 form that computes the same parts by multiplication. The extraction reads a whole MCU of
 * pixels, so for an MCU cut by the image's edge ycc_load_band first fills the staging rows and
 * pads them. jpeg_scan must describe the run before either step.
 */
#include "codec/jpeg/encoder_input.h"

#include <immintrin.h>

#include <cstring>

namespace {

// The members are filled by position in read_pixel, so their order is the byte order of 3- and
// 4-byte pixels in memory.
struct Pixel {
  uint8_t b, g, r;
};

// Pixel readers by bytes per pixel. One-byte pixels are grey: B = G = R.
template <int Bytes>
inline Pixel read_pixel(const uint8_t* p) {
  // In a 2-byte pixel blue has the low five bits and the top bit is ignored. Widening to 8 c + 5
  // maps 0 to 5 and 31 to 253, so such pixels reach neither 0 nor 255. Of a 4-byte pixel the last
  // byte is not read.
  if constexpr (Bytes == 1) {
    return {p[0], p[0], p[0]};
  } else if constexpr (Bytes == 2) {
    const unsigned w = p[0] | (p[1] << 8);
    auto widen = [](unsigned c) { return static_cast<uint8_t>(8 * c + 5); };
    return {widen(w & 31), widen((w >> 5) & 31), widen((w >> 10) & 31)};
  } else {
    return {p[0], p[1], p[2]};
  }
}

// References into rgb_to_ycc_tables, which live as long as the program, so a PixelParts can be
// returned and kept without copying entries.
struct PixelParts {
  const YccParts& b;
  const YccParts& g;
  const YccParts& r;
};

// Row and column count pixels from the MCU's top left corner. The tables are indexed by channel in
// the order blue, green, red, matching Pixel.
template <int Bytes>
inline PixelParts lookup(McuRows rows, int row, int column) {
  const Pixel px = read_pixel<Bytes>(rows[row] + column * Bytes);
  return {rgb_to_ycc_tables[0][px.b], rgb_to_ycc_tables[1][px.g], rgb_to_ycc_tables[2][px.r]};
}

// Narrows to the block's sample type. The sums fit: luminance runs from -16382 for black to 16255
// for white, and a doubled chrominance sum stays within 16328 either way.
inline int16_t s16(int v) { return static_cast<int16_t>(v); }
inline int16_t luma(const PixelParts& p) { return s16(p.b.y + p.g.y + p.r.y); }
inline int16_t blue_diff(const PixelParts& p) { return s16(p.b.cb + p.g.cb + p.r.cb); }
inline int16_t red_diff(const PixelParts& p) { return s16(p.b.cr + p.g.cr + p.r.cr); }
// For 2 x 2 and 4 x 1 averaging: each table part halved before the sum.
inline int16_t blue_diff_halved(const PixelParts& p) { return s16((p.b.cb >> 1) + (p.g.cb >> 1) + (p.r.cb >> 1)); }
// Halving the parts one by one is not the same as halving their sum: -5, 5 and 0 become -3, 2 and
// 0, which add to -1 instead of 0. The vector path repeats this order in sum3.
inline int16_t red_diff_halved(const PixelParts& p) { return s16((p.b.cr >> 1) + (p.g.cr >> 1) + (p.r.cr >> 1)); }

// One chrominance sample per pixel. The layouts share one output scale of 128 per unit:
// chrominance table entries are scaled by 64, so here a single pixel is doubled, h2v1 adds two
// pixels, and averaged_cell adds four halved ones.
template <int Bytes>
void h1v1(McuRows rows) {
  // Blocks follow the MCU's order: the luminance blocks first, then Cb, then Cr, so the
  // chrominance block numbers shift with the layout.
  JpegBlock &y = jpeg_mcu_blocks[0], &cb = jpeg_mcu_blocks[1], &cr = jpeg_mcu_blocks[2];
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      const PixelParts p = lookup<Bytes>(rows, r, c);
      y[8 * r + c] = luma(p);
      cb[8 * r + c] = s16(2 * blue_diff(p));
      cr[8 * r + c] = s16(2 * red_diff(p));
    }
}

// Walks the chrominance cells, each covering two neighbouring pixels, and stores both luminance
// samples along the way.
template <int Bytes>
void h2v1(McuRows rows) {
  JpegBlock &cb = jpeg_mcu_blocks[2], &cr = jpeg_mcu_blocks[3];
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      // Cell c covers pixels 2c and 2c + 1. For c = 5 these are pixels 10 and 11, which land in
      // luminance block 1, columns 2 and 3.
      const PixelParts p0 = lookup<Bytes>(rows, r, 2 * c), p1 = lookup<Bytes>(rows, r, 2 * c + 1);
      JpegBlock& y = jpeg_mcu_blocks[c / 4];
      y[8 * r + (2 * c) % 8] = luma(p0);
      y[8 * r + (2 * c + 1) % 8] = luma(p1);
      // The sum of two pixels at scale 64 is their average at scale 128, so no division is needed.
      cb[8 * r + c] = s16(blue_diff(p0) + blue_diff(p1));
      cr[8 * r + c] = s16(red_diff(p0) + red_diff(p1));
    }
}

// One chrominance sample from the W x H pixels it covers (2 x 2 or 4 x 1),
// each pixel's luminance into its block of the MCU.
template <int Bytes, int W, int H>
inline void averaged_cell(McuRows rows, int cell_row, int cell_column) {
  // Collected in int and narrowed once at the end; four halved pixels stay within 16328 either
  // way, so nothing is lost.
  int cb = 0, cr = 0;
  for (int dy = 0; dy < H; ++dy)
    for (int dx = 0; dx < W; ++dx) {
      const int r = H * cell_row + dy, c = W * cell_column + dx;
      const PixelParts p = lookup<Bytes>(rows, r, c);
      // With two rows per cell the MCU is 16 x 16 and its four luminance blocks lie two by two;
      // otherwise they lie side by side. Pixel (10, 4) of a 2 x 2 MCU goes to block 2, row 2,
      // column 4, and pixel 20 of a 4 x 1 row to block 2, column 4.
      const int block = H == 2 ? (r / 8) * 2 + c / 8 : c / 8;
      jpeg_mcu_blocks[block][8 * (r % 8) + c % 8] = luma(p);
      cb += blue_diff_halved(p);
      cr += red_diff_halved(p);
    }
  jpeg_mcu_blocks[4][8 * cell_row + cell_column] = s16(cb);
  jpeg_mcu_blocks[5][8 * cell_row + cell_column] = s16(cr);
}

// The 64 cells cover 16 x 16 pixels, so rows must hold sixteen pointers.
template <int Bytes>
void h2v2(McuRows rows) {
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) averaged_cell<Bytes, 2, 2>(rows, r, c);
}

// The 64 cells cover 32 x 8 pixels, so rows holds eight pointers to 32 pixels each.
template <int Bytes>
void h4v1(McuRows rows) {
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) averaged_cell<Bytes, 4, 1>(rows, r, c);
}

// AVX2 form of the colour extractions, byte for byte the scalar result, in
// 16-bit lanes of sixteen pixels. Each table column equals
// sign(v - 128) x (k |v - 128| + ((m |v - 128|) >> 16)), negated for a
// negative coefficient, which a compile-time check below holds entry by entry;
// so the parts come from multiplies in place of lookups. The 16-bit adds wrap
// as the scalar int16 sums do.
#define YCC_AVX2 __attribute__((target("avx2")))

// Belongs to the extraction alone; the decoder's converters keep a flag of their own. The wrappers
// read it at each call, so a change applies from the next MCU.
bool use_vector = __builtin_cpu_supports("avx2");

// A table column as a multiplier k + m / 65536 with its sign held apart. Blue's Y column has k =
// 14 and m = 38798, which is 14.592, or 0.114 x 128. The split lets 16-bit lanes do the work: k
// times a value of at most 128 fits a lane, and m needs just the high half of its product.
struct ColumnFit {
  int16_t k;
  uint16_t m;
  bool negative;
};
// By table (blue, green, red), then Y, Cb, Cr part.
constexpr ColumnFit column_fits[3][3] = {
    {{14, 38798, false}, {32, 0, false}, {5, 13312, true}},
    {{75, 8908, false}, {21, 14564, true}, {26, 51795, true}},
    {{38, 17822, false}, {10, 53478, true}, {32, 0, false}},
};

// The scalar model of part16, used by the compile-time check. For blue at v = 100, a is 28: the Y
// part is 14 * 28 + 16 = 408, negated to -408, and the Cr part is 5 * 28 + 5 = 145, positive
// because the value and the coefficient are both negative. These are the table's entries for 100.
constexpr int fitted_part(const ColumnFit& f, int v) {
  const int i = v - 128, a = i < 0 ? -i : i;
  const int magnitude = f.k * a + ((f.m * a) >> 16);
  return (i < 0) != f.negative ? -magnitude : magnitude;
}

// One table part of sixteen pixels; i holds v - 128 and ni its negation.
template <int Table, int Part>
YCC_AVX2 inline __m256i part16(__m256i i, __m256i ni, __m256i a) {
  constexpr ColumnFit F = column_fits[Table][Part];
  // The largest product is 75 * 128 = 9600, so the low 16 bits hold it whole.
  __m256i magnitude = _mm256_mullo_epi16(a, _mm256_set1_epi16(F.k));
  // Values of m above 32767 turn negative in the cast, but the unsigned multiply reads the same
  // bits as the original number. Columns with m = 0 skip the step.
  if constexpr (F.m != 0)
    magnitude = _mm256_add_epi16(magnitude, _mm256_mulhi_epu16(a, _mm256_set1_epi16(static_cast<int16_t>(F.m))));
  // The sign instruction negates lanes where its second operand is negative and clears those where
  // it is zero. Passing ni in place of i flips the result for a negative coefficient; v = 128
  // gives 0 either way.
  return _mm256_sign_epi16(magnitude, F.negative ? ni : i);
}

// Y, Cb and Cr of sixteen pixels or of one channel of them.
struct Parts16 {
  __m256i y, cb, cr;
};

// Expects sixteen 16-bit lanes holding 0 to 255. The shifted value, its negation and its magnitude
// are formed once and shared by the three parts.
template <int Table>
YCC_AVX2 inline Parts16 channel16(__m256i v) {
  const __m256i i = _mm256_sub_epi16(v, _mm256_set1_epi16(128));
  const __m256i ni = _mm256_sub_epi16(_mm256_setzero_si256(), i), a = _mm256_abs_epi16(i);
  return {part16<Table, 0>(i, ni, a), part16<Table, 1>(i, ni, a), part16<Table, 2>(i, ni, a)};
}

// Eight pixels of 3 or 4 bytes are read as two 16-byte loads, the second
// ending at the group's last byte.
template <int Bytes>
constexpr int second_offset = Bytes == 3 ? 8 : 16;

// Shuffle mask that spreads one channel of eight pixels into 16-bit lanes, per
// 128-bit half, from the first load or (Second) from the second; lanes the
// other load fills are zero.
template <int Bytes, int Channel, bool Second>
constexpr std::array<int8_t, 32> spread_mask() {
  // For 3-byte pixels the second load covers bytes 8 to 23. Green of pixel 4 is byte 13 and comes
  // from the first load; green of pixel 5 is byte 16 and comes from the second at position 8. For
  // 4-byte pixels the second load covers bytes 16 to 31, so byte 16 is its position 0.
  std::array<int8_t, 32> mask{};
  // Both halves get the same positions because the byte shuffle works within each 128-bit half,
  // and each half holds its own group of eight pixels.
  for (int half = 0; half < 2; ++half)
    for (int k = 0; k < 8; ++k) {
      const int at = Bytes * k + Channel;
      const bool from_second = at >= 16;
      // A position of -1 makes the shuffle write zero. Exactly one of the two masks picks a given
      // byte, which is what lets spread join the results with an OR.
      const int8_t pick = static_cast<int8_t>(from_second == Second ? (Second ? at - second_offset<Bytes> : at) : -1);
      mask[16 * half + 2 * k] = pick;
      // The upper byte of each lane is zero, which widens the channel byte to an unsigned 16-bit
      // value.
      mask[16 * half + 2 * k + 1] = -1;
    }
  return mask;
}

// An unaligned load, since an array of bytes promises no 32-byte alignment.
YCC_AVX2 inline __m256i load_mask(const std::array<int8_t, 32>& m) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m.data()));
}

template <int Bytes, int Channel>
YCC_AVX2 inline __m256i spread(__m256i first, __m256i second) {
  // The masks are built at compile time for each pixel size and channel, so at run time there are
  // two shuffles and an OR.
  static constexpr std::array<int8_t, 32> from_first = spread_mask<Bytes, Channel, false>(),
                                          from_second = spread_mask<Bytes, Channel, true>();
  return _mm256_or_si256(_mm256_shuffle_epi8(first, load_mask(from_first)),
                         _mm256_shuffle_epi8(second, load_mask(from_second)));
}

// Both addresses must have 16 readable bytes; neither needs to be aligned.
YCC_AVX2 inline __m256i load_halves(const uint8_t* low, const uint8_t* high) {
  return _mm256_set_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(high)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(low)));
}

// The 5-bit channel in the low bits of each word, widened to 8 c + 5.
YCC_AVX2 inline __m256i widen5(__m256i w) {
  // The mask drops whatever lies above the channel, including the unused top bit left after the
  // shift by 10 for red.
  const __m256i c = _mm256_and_si256(w, _mm256_set1_epi16(31));
  return _mm256_add_epi16(_mm256_slli_epi16(c, 3), _mm256_set1_epi16(5));
}

// The three channels' parts summed, each halved first when Halved.
template <bool Halved>
YCC_AVX2 inline __m256i sum3(__m256i x, __m256i y, __m256i z) {
  // The arithmetic shift rounds down as the scalar >> does on negative parts, and it comes before
  // the additions, as in blue_diff_halved. Halving the finished sum would change some results by a
  // step or more.
  if constexpr (Halved) x = _mm256_srai_epi16(x, 1), y = _mm256_srai_epi16(y, 1), z = _mm256_srai_epi16(z, 1);
  return _mm256_add_epi16(_mm256_add_epi16(x, y), z);
}

// Sixteen pixels' parts: eight pixels from `low` in the low half of each
// vector, eight from `high` in the high half. Halved gives the chrominance
// sums of halved parts (2 x 2 and 4 x 1 averaging). Reads no byte past the
// eight pixels of each group.
template <int Bytes, bool Halved>
YCC_AVX2 inline Parts16 pixels16(const uint8_t* low, const uint8_t* high) {
  __m256i b, g, r;
  // Eight bytes are loaded from each address and put side by side before widening, so lanes 0 to 7
  // come from low and 8 to 15 from high. One grey value serves as the three channels.
  if constexpr (Bytes == 1) {
    b = g = r = _mm256_cvtepu8_epi16(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(low)),
                                                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(high))));
  } else if constexpr (Bytes == 2) {
    const __m256i w = load_halves(low, high);
    b = widen5(w), g = widen5(_mm256_srli_epi16(w, 5)), r = widen5(_mm256_srli_epi16(w, 10));
  } else {
    const __m256i first = load_halves(low, high);
    // For 3-byte pixels the two loads overlap and end at byte 24 of the group, the end of its
    // eighth pixel. Loading the second at offset 16 would reach eight bytes past it.
    const __m256i second = load_halves(low + second_offset<Bytes>, high + second_offset<Bytes>);
    b = spread<Bytes, 0>(first, second), g = spread<Bytes, 1>(first, second), r = spread<Bytes, 2>(first, second);
  }
  const Parts16 pb = channel16<0>(b), pg = channel16<1>(g), pr = channel16<2>(r);
  // Luminance is summed unhalved in both forms, since no averaging is applied to it.
  return {sum3<false>(pb.y, pg.y, pr.y), sum3<Halved>(pb.cb, pg.cb, pr.cb), sum3<Halved>(pb.cr, pg.cr, pr.cr)};
}

// Writes sixteen samples, that is two consecutive rows of a block, which is why the vector loops
// advance by two rows of output at a time.
YCC_AVX2 inline void store(int16_t* to, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), v); }

// Luminance of two pixel rows of 16 (a above b) into row `row` and the row
// below of the left and the right block.
YCC_AVX2 inline void store_luma(int left, int right, int row, __m256i a, __m256i b) {
  // The low halves of a and b hold the left eight pixels of the two rows and become two rows of
  // the left block; 0x31 does the same with the high halves for the right block.
  store(&jpeg_mcu_blocks[left][8 * row], _mm256_permute2x128_si256(a, b, 0x20));
  store(&jpeg_mcu_blocks[right][8 * row], _mm256_permute2x128_si256(a, b, 0x31));
}

// Pair sums of two rows of 16 samples: the 8 of a, then the 8 of b.
YCC_AVX2 inline __m256i pair_sums(__m256i a, __m256i b) {
  // The horizontal add works within 128-bit halves and leaves the quarters as a low, b low, a
  // high, b high. The permutation 0xD8 swaps the middle two, so the eight sums of a come before
  // those of b.
  return _mm256_permute4x64_epi64(_mm256_hadd_epi16(a, b), 0xD8);
}

// 2 x 2 sums over four rows of 16 samples: two rows of eight cells.
YCC_AVX2 inline __m256i square_sums(__m256i r0, __m256i r1, __m256i r2, __m256i r3) {
  // Adds vertically first and then in pairs. The scalar code adds in another order, but integer
  // sums do not depend on it.
  return pair_sums(_mm256_add_epi16(r0, r1), _mm256_add_epi16(r2, r3));
}

// 4 x 1 sums over two rows of 32 samples (a0, a1 above b0, b1): pairs, then
// pairs of pairs, put back in order.
YCC_AVX2 inline __m256i quad_sums(__m256i a0, __m256i a1, __m256i b0, __m256i b1) {
  // After both adds the 32-bit pairs of sums lie as a0, a1, b0, b1 from the low halves and then
  // the same from the high halves. Taking them as 0, 4, 1, 5, 2, 6, 3, 7 restores pixel order: a0
  // low, a0 high, a1 low, a1 high, then row b.
  const __m256i quads = _mm256_hadd_epi16(_mm256_hadd_epi16(a0, a1), _mm256_hadd_epi16(b0, b1));
  return _mm256_permutevar8x32_epi32(quads, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// Here the two groups of eight pixels are two whole rows, not halves of one, so each result
// already has the layout of two block rows and is stored without rearranging.
template <int Bytes>
YCC_AVX2 void h1v1_vector(McuRows rows) {
  for (int r = 0; r < 8; r += 2) {
    const Parts16 p = pixels16<Bytes, false>(rows[r], rows[r + 1]);
    store(&jpeg_mcu_blocks[0][8 * r], p.y);
    // The shift by one is the scalar version's doubling, applied after the three channels are
    // summed.
    store(&jpeg_mcu_blocks[1][8 * r], _mm256_slli_epi16(p.cb, 1));
    store(&jpeg_mcu_blocks[2][8 * r], _mm256_slli_epi16(p.cr, 1));
  }
}

// Sixteen neighbouring pixels of one row, starting at the given pixel column: the left eight in
// the low half and the right eight in the high half, as store_luma and the sum helpers expect.
template <int Bytes, bool Halved>
YCC_AVX2 inline Parts16 row16(McuRows rows, int r, int column) {
  const uint8_t* at = rows[r] + column * Bytes;
  return pixels16<Bytes, Halved>(at, at + 8 * Bytes);
}

// Works on two pixel rows at a time. The parts stay unhalved because a cell has two pixels, and
// pair_sums yields the two chrominance rows in one vector.
template <int Bytes>
YCC_AVX2 void h2v1_vector(McuRows rows) {
  for (int r = 0; r < 8; r += 2) {
    const Parts16 a = row16<Bytes, false>(rows, r, 0), b = row16<Bytes, false>(rows, r + 1, 0);
    store_luma(0, 1, r, a.y, b.y);
    store(&jpeg_mcu_blocks[2][8 * r], pair_sums(a.cb, b.cb));
    store(&jpeg_mcu_blocks[3][8 * r], pair_sums(a.cr, b.cr));
  }
}

template <int Bytes>
YCC_AVX2 void h2v2_vector(McuRows rows) {
  // Four pixel rows make two rows of chrominance cells.
  for (int r = 0; r < 16; r += 4) {
    Parts16 p[4];
    for (int k = 0; k < 4; ++k) p[k] = row16<Bytes, true>(rows, r + k, 0);
    // For r = 12, top is 2: the luminance goes to rows 4 to 7 of blocks 2 and 3, and the cells to
    // chrominance rows 6 and 7.
    const int top = (r / 8) * 2;
    store_luma(top, top + 1, r % 8, p[0].y, p[1].y);
    store_luma(top, top + 1, r % 8 + 2, p[2].y, p[3].y);
    // Rows 0 and 1 of the four make the first row of cells and rows 2 and 3 the second, so the
    // order of the arguments matters.
    store(&jpeg_mcu_blocks[4][8 * (r / 2)], square_sums(p[0].cb, p[1].cb, p[2].cb, p[3].cb));
    store(&jpeg_mcu_blocks[5][8 * (r / 2)], square_sums(p[0].cr, p[1].cr, p[2].cr, p[3].cr));
  }
}

template <int Bytes>
YCC_AVX2 void h4v1_vector(McuRows rows) {
  for (int r = 0; r < 8; r += 2) {
    // A row of 32 pixels takes two vectors, the second starting at pixel 16; the first feeds
    // luminance blocks 0 and 1, the second blocks 2 and 3.
    const Parts16 a0 = row16<Bytes, true>(rows, r, 0), a1 = row16<Bytes, true>(rows, r, 16);
    const Parts16 b0 = row16<Bytes, true>(rows, r + 1, 0), b1 = row16<Bytes, true>(rows, r + 1, 16);
    store_luma(0, 1, r, a0.y, b0.y);
    store_luma(2, 3, r, a1.y, b1.y);
    // The eight cells of row r need both of its vectors, and those of row r + 1 the other two;
    // quad_sums returns them as two rows ready to store.
    store(&jpeg_mcu_blocks[4][8 * r], quad_sums(a0.cb, a1.cb, b0.cb, b1.cb));
    store(&jpeg_mcu_blocks[5][8 * r], quad_sums(a0.cr, a1.cr, b0.cr, b1.cr));
  }
}

// Reads one byte per pixel whatever jpeg_scan says, and uses neither the tables nor the fitted
// columns.
YCC_AVX2 void grey_vector(McuRows rows) {
  for (int r = 0; r < 8; r += 2) {
    const __m128i top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[r]));
    const __m128i below = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[r + 1]));
    const __m256i v = _mm256_cvtepu8_epi16(_mm_unpacklo_epi64(top, below));
    // The shift by 7 is the scalar multiplication by 128. The range is -16384 for 0 to 16256 for
    // 255, which fits a lane.
    store(&jpeg_mcu_blocks[0][8 * r], _mm256_slli_epi16(_mm256_sub_epi16(v, _mm256_set1_epi16(128)), 7));
  }
}

// Takes a class template because a function template cannot be passed as a template argument;
// hence the small wrappers with a static run. A pixel size other than 1, 2 or 3 is read as four
// bytes.
template <template <int> class Op>
void by_pixel_size(McuRows rows) {
  switch (jpeg_scan.bytes_per_pixel) {
    case 1: Op<1>::run(rows); break;
    case 2: Op<2>::run(rows); break;
    case 3: Op<3>::run(rows); break;
    default: Op<4>::run(rows); break;
  }
}

// The wrappers hold the choice between the two forms. Unlike the decoder's converters, the vector
// form here covers all four pixel sizes.
template <int B>
struct H1V1 {
  static void run(McuRows r) { use_vector ? h1v1_vector<B>(r) : h1v1<B>(r); }
};
template <int B>
struct H2V1 {
  static void run(McuRows r) { use_vector ? h2v1_vector<B>(r) : h2v1<B>(r); }
};
template <int B>
struct H2V2 {
  static void run(McuRows r) { use_vector ? h2v2_vector<B>(r) : h2v2<B>(r); }
};
template <int B>
struct H4V1 {
  static void run(McuRows r) { use_vector ? h4v1_vector<B>(r) : h4v1<B>(r); }
};

}  // namespace

// Entries trunc((v - 128) x c x 128) for Y and trunc((v - 128) x c x 64) for Cb
// and Cr, with the exact products of the coefficients' double values.
constexpr std::array<YccTable, 3> rgb_to_ycc_tables = {{
    // blue
    {{
        {-1867, -4096, 666, 0}, {-1853, -4064, 660, 0}, {-1838, -4032, 655, 0}, {-1824, -4000, 650, 0},
        {-1809, -3968, 645, 0}, {-1794, -3936, 639, 0}, {-1780, -3904, 634, 0}, {-1765, -3872, 629, 0},
        {-1751, -3840, 624, 0}, {-1736, -3808, 619, 0}, {-1721, -3776, 613, 0}, {-1707, -3744, 608, 0},
        {-1692, -3712, 603, 0}, {-1678, -3680, 598, 0}, {-1663, -3648, 593, 0}, {-1648, -3616, 587, 0},
        {-1634, -3584, 582, 0}, {-1619, -3552, 577, 0}, {-1605, -3520, 572, 0}, {-1590, -3488, 567, 0},
        {-1575, -3456, 561, 0}, {-1561, -3424, 556, 0}, {-1546, -3392, 551, 0}, {-1532, -3360, 546, 0},
        {-1517, -3328, 541, 0}, {-1502, -3296, 535, 0}, {-1488, -3264, 530, 0}, {-1473, -3232, 525, 0},
        {-1459, -3200, 520, 0}, {-1444, -3168, 515, 0}, {-1430, -3136, 509, 0}, {-1415, -3104, 504, 0},
        {-1400, -3072, 499, 0}, {-1386, -3040, 494, 0}, {-1371, -3008, 489, 0}, {-1357, -2976, 483, 0},
        {-1342, -2944, 478, 0}, {-1327, -2912, 473, 0}, {-1313, -2880, 468, 0}, {-1298, -2848, 463, 0},
        {-1284, -2816, 457, 0}, {-1269, -2784, 452, 0}, {-1254, -2752, 447, 0}, {-1240, -2720, 442, 0},
        {-1225, -2688, 437, 0}, {-1211, -2656, 431, 0}, {-1196, -2624, 426, 0}, {-1181, -2592, 421, 0},
        {-1167, -2560, 416, 0}, {-1152, -2528, 411, 0}, {-1138, -2496, 405, 0}, {-1123, -2464, 400, 0},
        {-1108, -2432, 395, 0}, {-1094, -2400, 390, 0}, {-1079, -2368, 385, 0}, {-1065, -2336, 379, 0},
        {-1050, -2304, 374, 0}, {-1036, -2272, 369, 0}, {-1021, -2240, 364, 0}, {-1006, -2208, 359, 0},
        {-992, -2176, 353, 0},  {-977, -2144, 348, 0},  {-963, -2112, 343, 0},  {-948, -2080, 338, 0},
        {-933, -2048, 333, 0},  {-919, -2016, 327, 0},  {-904, -1984, 322, 0},  {-890, -1952, 317, 0},
        {-875, -1920, 312, 0},  {-860, -1888, 306, 0},  {-846, -1856, 301, 0},  {-831, -1824, 296, 0},
        {-817, -1792, 291, 0},  {-802, -1760, 286, 0},  {-787, -1728, 280, 0},  {-773, -1696, 275, 0},
        {-758, -1664, 270, 0},  {-744, -1632, 265, 0},  {-729, -1600, 260, 0},  {-715, -1568, 254, 0},
        {-700, -1536, 249, 0},  {-685, -1504, 244, 0},  {-671, -1472, 239, 0},  {-656, -1440, 234, 0},
        {-642, -1408, 228, 0},  {-627, -1376, 223, 0},  {-612, -1344, 218, 0},  {-598, -1312, 213, 0},
        {-583, -1280, 208, 0},  {-569, -1248, 202, 0},  {-554, -1216, 197, 0},  {-539, -1184, 192, 0},
        {-525, -1152, 187, 0},  {-510, -1120, 182, 0},  {-496, -1088, 176, 0},  {-481, -1056, 171, 0},
        {-466, -1024, 166, 0},  {-452, -992, 161, 0},   {-437, -960, 156, 0},   {-423, -928, 150, 0},
        {-408, -896, 145, 0},   {-393, -864, 140, 0},   {-379, -832, 135, 0},   {-364, -800, 130, 0},
        {-350, -768, 124, 0},   {-335, -736, 119, 0},   {-321, -704, 114, 0},   {-306, -672, 109, 0},
        {-291, -640, 104, 0},   {-277, -608, 98, 0},    {-262, -576, 93, 0},    {-248, -544, 88, 0},
        {-233, -512, 83, 0},    {-218, -480, 78, 0},    {-204, -448, 72, 0},    {-189, -416, 67, 0},
        {-175, -384, 62, 0},    {-160, -352, 57, 0},    {-145, -320, 52, 0},    {-131, -288, 46, 0},
        {-116, -256, 41, 0},    {-102, -224, 36, 0},    {-87, -192, 31, 0},     {-72, -160, 26, 0},
        {-58, -128, 20, 0},     {-43, -96, 15, 0},      {-29, -64, 10, 0},      {-14, -32, 5, 0},
        {0, 0, 0, 0},           {14, 32, -5, 0},        {29, 64, -10, 0},       {43, 96, -15, 0},
        {58, 128, -20, 0},      {72, 160, -26, 0},      {87, 192, -31, 0},      {102, 224, -36, 0},
        {116, 256, -41, 0},     {131, 288, -46, 0},     {145, 320, -52, 0},     {160, 352, -57, 0},
        {175, 384, -62, 0},     {189, 416, -67, 0},     {204, 448, -72, 0},     {218, 480, -78, 0},
        {233, 512, -83, 0},     {248, 544, -88, 0},     {262, 576, -93, 0},     {277, 608, -98, 0},
        {291, 640, -104, 0},    {306, 672, -109, 0},    {321, 704, -114, 0},    {335, 736, -119, 0},
        {350, 768, -124, 0},    {364, 800, -130, 0},    {379, 832, -135, 0},    {393, 864, -140, 0},
        {408, 896, -145, 0},    {423, 928, -150, 0},    {437, 960, -156, 0},    {452, 992, -161, 0},
        {466, 1024, -166, 0},   {481, 1056, -171, 0},   {496, 1088, -176, 0},   {510, 1120, -182, 0},
        {525, 1152, -187, 0},   {539, 1184, -192, 0},   {554, 1216, -197, 0},   {569, 1248, -202, 0},
        {583, 1280, -208, 0},   {598, 1312, -213, 0},   {612, 1344, -218, 0},   {627, 1376, -223, 0},
        {642, 1408, -228, 0},   {656, 1440, -234, 0},   {671, 1472, -239, 0},   {685, 1504, -244, 0},
        {700, 1536, -249, 0},   {715, 1568, -254, 0},   {729, 1600, -260, 0},   {744, 1632, -265, 0},
        {758, 1664, -270, 0},   {773, 1696, -275, 0},   {787, 1728, -280, 0},   {802, 1760, -286, 0},
        {817, 1792, -291, 0},   {831, 1824, -296, 0},   {846, 1856, -301, 0},   {860, 1888, -306, 0},
        {875, 1920, -312, 0},   {890, 1952, -317, 0},   {904, 1984, -322, 0},   {919, 2016, -327, 0},
        {933, 2048, -333, 0},   {948, 2080, -338, 0},   {963, 2112, -343, 0},   {977, 2144, -348, 0},
        {992, 2176, -353, 0},   {1006, 2208, -359, 0},  {1021, 2240, -364, 0},  {1036, 2272, -369, 0},
        {1050, 2304, -374, 0},  {1065, 2336, -379, 0},  {1079, 2368, -385, 0},  {1094, 2400, -390, 0},
        {1108, 2432, -395, 0},  {1123, 2464, -400, 0},  {1138, 2496, -405, 0},  {1152, 2528, -411, 0},
        {1167, 2560, -416, 0},  {1181, 2592, -421, 0},  {1196, 2624, -426, 0},  {1211, 2656, -431, 0},
        {1225, 2688, -437, 0},  {1240, 2720, -442, 0},  {1254, 2752, -447, 0},  {1269, 2784, -452, 0},
        {1284, 2816, -457, 0},  {1298, 2848, -463, 0},  {1313, 2880, -468, 0},  {1327, 2912, -473, 0},
        {1342, 2944, -478, 0},  {1357, 2976, -483, 0},  {1371, 3008, -489, 0},  {1386, 3040, -494, 0},
        {1400, 3072, -499, 0},  {1415, 3104, -504, 0},  {1430, 3136, -509, 0},  {1444, 3168, -515, 0},
        {1459, 3200, -520, 0},  {1473, 3232, -525, 0},  {1488, 3264, -530, 0},  {1502, 3296, -535, 0},
        {1517, 3328, -541, 0},  {1532, 3360, -546, 0},  {1546, 3392, -551, 0},  {1561, 3424, -556, 0},
        {1575, 3456, -561, 0},  {1590, 3488, -567, 0},  {1605, 3520, -572, 0},  {1619, 3552, -577, 0},
        {1634, 3584, -582, 0},  {1648, 3616, -587, 0},  {1663, 3648, -593, 0},  {1678, 3680, -598, 0},
        {1692, 3712, -603, 0},  {1707, 3744, -608, 0},  {1721, 3776, -613, 0},  {1736, 3808, -619, 0},
        {1751, 3840, -624, 0},  {1765, 3872, -629, 0},  {1780, 3904, -634, 0},  {1794, 3936, -639, 0},
        {1809, 3968, -645, 0},  {1824, 4000, -650, 0},  {1838, 4032, -655, 0},  {1853, 4064, -660, 0},
    }},
    // green
    {{
        {-9617, 2716, 3429, 0},  {-9542, 2695, 3402, 0},  {-9467, 2674, 3375, 0},
        {-9391, 2652, 3348, 0},  {-9316, 2631, 3322, 0},  {-9241, 2610, 3295, 0},
        {-9166, 2589, 3268, 0},  {-9091, 2567, 3241, 0},  {-9016, 2546, 3214, 0},
        {-8941, 2525, 3188, 0},  {-8866, 2504, 3161, 0},  {-8790, 2483, 3134, 0},
        {-8715, 2461, 3107, 0},  {-8640, 2440, 3080, 0},  {-8565, 2419, 3054, 0},
        {-8490, 2398, 3027, 0},  {-8415, 2376, 3000, 0},  {-8340, 2355, 2973, 0},
        {-8264, 2334, 2946, 0},  {-8189, 2313, 2920, 0},  {-8114, 2292, 2893, 0},
        {-8039, 2270, 2866, 0},  {-7964, 2249, 2839, 0},  {-7889, 2228, 2812, 0},
        {-7814, 2207, 2786, 0},  {-7739, 2185, 2759, 0},  {-7663, 2164, 2732, 0},
        {-7588, 2143, 2705, 0},  {-7513, 2122, 2679, 0},  {-7438, 2101, 2652, 0},
        {-7363, 2079, 2625, 0},  {-7288, 2058, 2598, 0},  {-7213, 2037, 2571, 0},
        {-7137, 2016, 2545, 0},  {-7062, 1994, 2518, 0},  {-6987, 1973, 2491, 0},
        {-6912, 1952, 2464, 0},  {-6837, 1931, 2437, 0},  {-6762, 1910, 2411, 0},
        {-6687, 1888, 2384, 0},  {-6611, 1867, 2357, 0},  {-6536, 1846, 2330, 0},
        {-6461, 1825, 2303, 0},  {-6386, 1803, 2277, 0},  {-6311, 1782, 2250, 0},
        {-6236, 1761, 2223, 0},  {-6161, 1740, 2196, 0},  {-6086, 1719, 2170, 0},
        {-6010, 1697, 2143, 0},  {-5935, 1676, 2116, 0},  {-5860, 1655, 2089, 0},
        {-5785, 1634, 2062, 0},  {-5710, 1612, 2036, 0},  {-5635, 1591, 2009, 0},
        {-5560, 1570, 1982, 0},  {-5484, 1549, 1955, 0},  {-5409, 1528, 1928, 0},
        {-5334, 1506, 1902, 0},  {-5259, 1485, 1875, 0},  {-5184, 1464, 1848, 0},
        {-5109, 1443, 1821, 0},  {-5034, 1421, 1794, 0},  {-4958, 1400, 1768, 0},
        {-4883, 1379, 1741, 0},  {-4808, 1358, 1714, 0},  {-4733, 1337, 1687, 0},
        {-4658, 1315, 1661, 0},  {-4583, 1294, 1634, 0},  {-4508, 1273, 1607, 0},
        {-4433, 1252, 1580, 0},  {-4357, 1230, 1553, 0},  {-4282, 1209, 1527, 0},
        {-4207, 1188, 1500, 0},  {-4132, 1167, 1473, 0},  {-4057, 1146, 1446, 0},
        {-3982, 1124, 1419, 0},  {-3907, 1103, 1393, 0},  {-3831, 1082, 1366, 0},
        {-3756, 1061, 1339, 0},  {-3681, 1039, 1312, 0},  {-3606, 1018, 1285, 0},
        {-3531, 997, 1259, 0},   {-3456, 976, 1232, 0},   {-3381, 955, 1205, 0},
        {-3305, 933, 1178, 0},   {-3230, 912, 1151, 0},   {-3155, 891, 1125, 0},
        {-3080, 870, 1098, 0},   {-3005, 848, 1071, 0},   {-2930, 827, 1044, 0},
        {-2855, 806, 1018, 0},   {-2780, 785, 991, 0},    {-2704, 764, 964, 0},
        {-2629, 742, 937, 0},    {-2554, 721, 910, 0},    {-2479, 700, 884, 0},
        {-2404, 679, 857, 0},    {-2329, 657, 830, 0},    {-2254, 636, 803, 0},
        {-2178, 615, 776, 0},    {-2103, 594, 750, 0},    {-2028, 573, 723, 0},
        {-1953, 551, 696, 0},    {-1878, 530, 669, 0},    {-1803, 509, 642, 0},
        {-1728, 488, 616, 0},    {-1652, 466, 589, 0},    {-1577, 445, 562, 0},
        {-1502, 424, 535, 0},    {-1427, 403, 509, 0},    {-1352, 382, 482, 0},
        {-1277, 360, 455, 0},    {-1202, 339, 428, 0},    {-1127, 318, 401, 0},
        {-1051, 297, 375, 0},    {-976, 275, 348, 0},     {-901, 254, 321, 0},
        {-826, 233, 294, 0},     {-751, 212, 267, 0},     {-676, 191, 241, 0},
        {-601, 169, 214, 0},     {-525, 148, 187, 0},     {-450, 127, 160, 0},
        {-375, 106, 133, 0},     {-300, 84, 107, 0},      {-225, 63, 80, 0},
        {-150, 42, 53, 0},       {-75, 21, 26, 0},        {0, 0, 0, 0},
        {75, -21, -26, 0},       {150, -42, -53, 0},      {225, -63, -80, 0},
        {300, -84, -107, 0},     {375, -106, -133, 0},    {450, -127, -160, 0},
        {525, -148, -187, 0},    {601, -169, -214, 0},    {676, -191, -241, 0},
        {751, -212, -267, 0},    {826, -233, -294, 0},    {901, -254, -321, 0},
        {976, -275, -348, 0},    {1051, -297, -375, 0},   {1127, -318, -401, 0},
        {1202, -339, -428, 0},   {1277, -360, -455, 0},   {1352, -382, -482, 0},
        {1427, -403, -509, 0},   {1502, -424, -535, 0},   {1577, -445, -562, 0},
        {1652, -466, -589, 0},   {1728, -488, -616, 0},   {1803, -509, -642, 0},
        {1878, -530, -669, 0},   {1953, -551, -696, 0},   {2028, -573, -723, 0},
        {2103, -594, -750, 0},   {2178, -615, -776, 0},   {2254, -636, -803, 0},
        {2329, -657, -830, 0},   {2404, -679, -857, 0},   {2479, -700, -884, 0},
        {2554, -721, -910, 0},   {2629, -742, -937, 0},   {2704, -764, -964, 0},
        {2780, -785, -991, 0},   {2855, -806, -1018, 0},  {2930, -827, -1044, 0},
        {3005, -848, -1071, 0},  {3080, -870, -1098, 0},  {3155, -891, -1125, 0},
        {3230, -912, -1151, 0},  {3305, -933, -1178, 0},  {3381, -955, -1205, 0},
        {3456, -976, -1232, 0},  {3531, -997, -1259, 0},  {3606, -1018, -1285, 0},
        {3681, -1039, -1312, 0}, {3756, -1061, -1339, 0}, {3831, -1082, -1366, 0},
        {3907, -1103, -1393, 0}, {3982, -1124, -1419, 0}, {4057, -1146, -1446, 0},
        {4132, -1167, -1473, 0}, {4207, -1188, -1500, 0}, {4282, -1209, -1527, 0},
        {4357, -1230, -1553, 0}, {4433, -1252, -1580, 0}, {4508, -1273, -1607, 0},
        {4583, -1294, -1634, 0}, {4658, -1315, -1661, 0}, {4733, -1337, -1687, 0},
        {4808, -1358, -1714, 0}, {4883, -1379, -1741, 0}, {4958, -1400, -1768, 0},
        {5034, -1421, -1794, 0}, {5109, -1443, -1821, 0}, {5184, -1464, -1848, 0},
        {5259, -1485, -1875, 0}, {5334, -1506, -1902, 0}, {5409, -1528, -1928, 0},
        {5484, -1549, -1955, 0}, {5560, -1570, -1982, 0}, {5635, -1591, -2009, 0},
        {5710, -1612, -2036, 0}, {5785, -1634, -2062, 0}, {5860, -1655, -2089, 0},
        {5935, -1676, -2116, 0}, {6010, -1697, -2143, 0}, {6086, -1719, -2170, 0},
        {6161, -1740, -2196, 0}, {6236, -1761, -2223, 0}, {6311, -1782, -2250, 0},
        {6386, -1803, -2277, 0}, {6461, -1825, -2303, 0}, {6536, -1846, -2330, 0},
        {6611, -1867, -2357, 0}, {6687, -1888, -2384, 0}, {6762, -1910, -2411, 0},
        {6837, -1931, -2437, 0}, {6912, -1952, -2464, 0}, {6987, -1973, -2491, 0},
        {7062, -1994, -2518, 0}, {7137, -2016, -2545, 0}, {7213, -2037, -2571, 0},
        {7288, -2058, -2598, 0}, {7363, -2079, -2625, 0}, {7438, -2101, -2652, 0},
        {7513, -2122, -2679, 0}, {7588, -2143, -2705, 0}, {7663, -2164, -2732, 0},
        {7739, -2185, -2759, 0}, {7814, -2207, -2786, 0}, {7889, -2228, -2812, 0},
        {7964, -2249, -2839, 0}, {8039, -2270, -2866, 0}, {8114, -2292, -2893, 0},
        {8189, -2313, -2920, 0}, {8264, -2334, -2946, 0}, {8340, -2355, -2973, 0},
        {8415, -2376, -3000, 0}, {8490, -2398, -3027, 0}, {8565, -2419, -3054, 0},
        {8640, -2440, -3080, 0}, {8715, -2461, -3107, 0}, {8790, -2483, -3134, 0},
        {8866, -2504, -3161, 0}, {8941, -2525, -3188, 0}, {9016, -2546, -3214, 0},
        {9091, -2567, -3241, 0}, {9166, -2589, -3268, 0}, {9241, -2610, -3295, 0},
        {9316, -2631, -3322, 0}, {9391, -2652, -3348, 0}, {9467, -2674, -3375, 0},
        {9542, -2695, -3402, 0},
    }},
    // red
    {{
        {-4898, 1384, -4096, 0}, {-4860, 1373, -4064, 0}, {-4822, 1362, -4032, 0},
        {-4783, 1352, -4000, 0}, {-4745, 1341, -3968, 0}, {-4707, 1330, -3936, 0},
        {-4669, 1319, -3904, 0}, {-4630, 1308, -3872, 0}, {-4592, 1297, -3840, 0},
        {-4554, 1287, -3808, 0}, {-4516, 1276, -3776, 0}, {-4477, 1265, -3744, 0},
        {-4439, 1254, -3712, 0}, {-4401, 1243, -3680, 0}, {-4363, 1233, -3648, 0},
        {-4324, 1222, -3616, 0}, {-4286, 1211, -3584, 0}, {-4248, 1200, -3552, 0},
        {-4209, 1189, -3520, 0}, {-4171, 1178, -3488, 0}, {-4133, 1168, -3456, 0},
        {-4095, 1157, -3424, 0}, {-4056, 1146, -3392, 0}, {-4018, 1135, -3360, 0},
        {-3980, 1124, -3328, 0}, {-3942, 1114, -3296, 0}, {-3903, 1103, -3264, 0},
        {-3865, 1092, -3232, 0}, {-3827, 1081, -3200, 0}, {-3788, 1070, -3168, 0},
        {-3750, 1059, -3136, 0}, {-3712, 1049, -3104, 0}, {-3674, 1038, -3072, 0},
        {-3635, 1027, -3040, 0}, {-3597, 1016, -3008, 0}, {-3559, 1005, -2976, 0},
        {-3521, 995, -2944, 0},  {-3482, 984, -2912, 0},  {-3444, 973, -2880, 0},
        {-3406, 962, -2848, 0},  {-3367, 951, -2816, 0},  {-3329, 940, -2784, 0},
        {-3291, 930, -2752, 0},  {-3253, 919, -2720, 0},  {-3214, 908, -2688, 0},
        {-3176, 897, -2656, 0},  {-3138, 886, -2624, 0},  {-3100, 876, -2592, 0},
        {-3061, 865, -2560, 0},  {-3023, 854, -2528, 0},  {-2985, 843, -2496, 0},
        {-2946, 832, -2464, 0},  {-2908, 822, -2432, 0},  {-2870, 811, -2400, 0},
        {-2832, 800, -2368, 0},  {-2793, 789, -2336, 0},  {-2755, 778, -2304, 0},
        {-2717, 767, -2272, 0},  {-2679, 757, -2240, 0},  {-2640, 746, -2208, 0},
        {-2602, 735, -2176, 0},  {-2564, 724, -2144, 0},  {-2525, 713, -2112, 0},
        {-2487, 703, -2080, 0},  {-2449, 692, -2048, 0},  {-2411, 681, -2016, 0},
        {-2372, 670, -1984, 0},  {-2334, 659, -1952, 0},  {-2296, 648, -1920, 0},
        {-2258, 638, -1888, 0},  {-2219, 627, -1856, 0},  {-2181, 616, -1824, 0},
        {-2143, 605, -1792, 0},  {-2104, 594, -1760, 0},  {-2066, 584, -1728, 0},
        {-2028, 573, -1696, 0},  {-1990, 562, -1664, 0},  {-1951, 551, -1632, 0},
        {-1913, 540, -1600, 0},  {-1875, 529, -1568, 0},  {-1837, 519, -1536, 0},
        {-1798, 508, -1504, 0},  {-1760, 497, -1472, 0},  {-1722, 486, -1440, 0},
        {-1683, 475, -1408, 0},  {-1645, 465, -1376, 0},  {-1607, 454, -1344, 0},
        {-1569, 443, -1312, 0},  {-1530, 432, -1280, 0},  {-1492, 421, -1248, 0},
        {-1454, 411, -1216, 0},  {-1416, 400, -1184, 0},  {-1377, 389, -1152, 0},
        {-1339, 378, -1120, 0},  {-1301, 367, -1088, 0},  {-1262, 356, -1056, 0},
        {-1224, 346, -1024, 0},  {-1186, 335, -992, 0},   {-1148, 324, -960, 0},
        {-1109, 313, -928, 0},   {-1071, 302, -896, 0},   {-1033, 292, -864, 0},
        {-995, 281, -832, 0},    {-956, 270, -800, 0},    {-918, 259, -768, 0},
        {-880, 248, -736, 0},    {-841, 237, -704, 0},    {-803, 227, -672, 0},
        {-765, 216, -640, 0},    {-727, 205, -608, 0},    {-688, 194, -576, 0},
        {-650, 183, -544, 0},    {-612, 173, -512, 0},    {-574, 162, -480, 0},
        {-535, 151, -448, 0},    {-497, 140, -416, 0},    {-459, 129, -384, 0},
        {-420, 118, -352, 0},    {-382, 108, -320, 0},    {-344, 97, -288, 0},
        {-306, 86, -256, 0},     {-267, 75, -224, 0},     {-229, 64, -192, 0},
        {-191, 54, -160, 0},     {-153, 43, -128, 0},     {-114, 32, -96, 0},
        {-76, 21, -64, 0},       {-38, 10, -32, 0},       {0, 0, 0, 0},
        {38, -10, 32, 0},        {76, -21, 64, 0},        {114, -32, 96, 0},
        {153, -43, 128, 0},      {191, -54, 160, 0},      {229, -64, 192, 0},
        {267, -75, 224, 0},      {306, -86, 256, 0},      {344, -97, 288, 0},
        {382, -108, 320, 0},     {420, -118, 352, 0},     {459, -129, 384, 0},
        {497, -140, 416, 0},     {535, -151, 448, 0},     {574, -162, 480, 0},
        {612, -173, 512, 0},     {650, -183, 544, 0},     {688, -194, 576, 0},
        {727, -205, 608, 0},     {765, -216, 640, 0},     {803, -227, 672, 0},
        {841, -237, 704, 0},     {880, -248, 736, 0},     {918, -259, 768, 0},
        {956, -270, 800, 0},     {995, -281, 832, 0},     {1033, -292, 864, 0},
        {1071, -302, 896, 0},    {1109, -313, 928, 0},    {1148, -324, 960, 0},
        {1186, -335, 992, 0},    {1224, -346, 1024, 0},   {1262, -356, 1056, 0},
        {1301, -367, 1088, 0},   {1339, -378, 1120, 0},   {1377, -389, 1152, 0},
        {1416, -400, 1184, 0},   {1454, -411, 1216, 0},   {1492, -421, 1248, 0},
        {1530, -432, 1280, 0},   {1569, -443, 1312, 0},   {1607, -454, 1344, 0},
        {1645, -465, 1376, 0},   {1683, -475, 1408, 0},   {1722, -486, 1440, 0},
        {1760, -497, 1472, 0},   {1798, -508, 1504, 0},   {1837, -519, 1536, 0},
        {1875, -529, 1568, 0},   {1913, -540, 1600, 0},   {1951, -551, 1632, 0},
        {1990, -562, 1664, 0},   {2028, -573, 1696, 0},   {2066, -584, 1728, 0},
        {2104, -594, 1760, 0},   {2143, -605, 1792, 0},   {2181, -616, 1824, 0},
        {2219, -627, 1856, 0},   {2258, -638, 1888, 0},   {2296, -648, 1920, 0},
        {2334, -659, 1952, 0},   {2372, -670, 1984, 0},   {2411, -681, 2016, 0},
        {2449, -692, 2048, 0},   {2487, -703, 2080, 0},   {2525, -713, 2112, 0},
        {2564, -724, 2144, 0},   {2602, -735, 2176, 0},   {2640, -746, 2208, 0},
        {2679, -757, 2240, 0},   {2717, -767, 2272, 0},   {2755, -778, 2304, 0},
        {2793, -789, 2336, 0},   {2832, -800, 2368, 0},   {2870, -811, 2400, 0},
        {2908, -822, 2432, 0},   {2946, -832, 2464, 0},   {2985, -843, 2496, 0},
        {3023, -854, 2528, 0},   {3061, -865, 2560, 0},   {3100, -876, 2592, 0},
        {3138, -886, 2624, 0},   {3176, -897, 2656, 0},   {3214, -908, 2688, 0},
        {3253, -919, 2720, 0},   {3291, -930, 2752, 0},   {3329, -940, 2784, 0},
        {3367, -951, 2816, 0},   {3406, -962, 2848, 0},   {3444, -973, 2880, 0},
        {3482, -984, 2912, 0},   {3521, -995, 2944, 0},   {3559, -1005, 2976, 0},
        {3597, -1016, 3008, 0},  {3635, -1027, 3040, 0},  {3674, -1038, 3072, 0},
        {3712, -1049, 3104, 0},  {3750, -1059, 3136, 0},  {3788, -1070, 3168, 0},
        {3827, -1081, 3200, 0},  {3865, -1092, 3232, 0},  {3903, -1103, 3264, 0},
        {3942, -1114, 3296, 0},  {3980, -1124, 3328, 0},  {4018, -1135, 3360, 0},
        {4056, -1146, 3392, 0},  {4095, -1157, 3424, 0},  {4133, -1168, 3456, 0},
        {4171, -1178, 3488, 0},  {4209, -1189, 3520, 0},  {4248, -1200, 3552, 0},
        {4286, -1211, 3584, 0},  {4324, -1222, 3616, 0},  {4363, -1233, 3648, 0},
        {4401, -1243, 3680, 0},  {4439, -1254, 3712, 0},  {4477, -1265, 3744, 0},
        {4516, -1276, 3776, 0},  {4554, -1287, 3808, 0},  {4592, -1297, 3840, 0},
        {4630, -1308, 3872, 0},  {4669, -1319, 3904, 0},  {4707, -1330, 3936, 0},
        {4745, -1341, 3968, 0},  {4783, -1352, 4000, 0},  {4822, -1362, 4032, 0},
        {4860, -1373, 4064, 0},
    }},
}};

namespace {

// Compares the nine fitted columns with the tables for all 256 values; an entry's fourth number is
// left out. It stands after the tables because a constant expression needs their values defined
// first.
constexpr bool fits_every_entry() {
  for (int t = 0; t < 3; ++t)
    for (int v = 0; v < 256; ++v) {
      const YccParts& e = rgb_to_ycc_tables[t][v];
      if (e.y != fitted_part(column_fits[t][0], v) || e.cb != fitted_part(column_fits[t][1], v) ||
          e.cr != fitted_part(column_fits[t][2], v))
        return false;
    }
  return true;
}
// The scalar path reads the tables and the vector path does not, so changing an entry without its
// ColumnFit, or the reverse, stops the build here instead of making the two paths differ.
static_assert(fits_every_entry(), "the vector extraction's formulas must reproduce the tables");

}  // namespace

// Returns the earlier setting so that a caller can put it back. Asking for the vector form on a
// processor without AVX2 leaves the scalar form in use.
bool ycc_set_vector_extraction(bool on) {
  const bool was = use_vector;
  use_vector = on && __builtin_cpu_supports("avx2");
  return was;
}

// Copies the pixels that exist into the staging rows and repeats the last ones up to the full MCU.
// With W = 16, H = 8, five valid pixels and three valid rows, columns 5 to 15 repeat column 4, and
// then rows 3 to 7 repeat row 2. The source rows must not overlap the staging rows, since memcpy
// does the copying.
void ycc_load_band(McuRows rows, uint16_t valid_pixels, uint16_t valid_rows) {
  const int p = jpeg_scan.bytes_per_pixel, W = jpeg_scan.mcu_width, H = jpeg_scan.mcu_height;
  int w = valid_pixels, n = valid_rows;
  // With nothing valid, rows is not read. One pixel of 0x80 bytes is written and counted as a
  // valid 1 x 1 area, and the loops below spread it over the MCU.
  if (w == 0 || n == 0) {
    std::memset(jpeg_band_row_ptrs[0], 0x80, p);
    w = n = 1;
  } else {
    for (int r = 0; r < n; ++r) std::memcpy(jpeg_band_row_ptrs[r], rows[r], w * p);
  }
  // Repeats the last valid pixel of each row, not black or grey, so the edge adds no step to the
  // samples. When w already reaches W the loop does nothing.
  for (int r = 0; r < n; ++r)
    for (int c = w; c < W; ++c) std::memcpy(jpeg_band_row_ptrs[r] + c * p, jpeg_band_row_ptrs[r] + (w - 1) * p, p);
  // Runs after the widening, because it copies full rows of W pixels. Row r - 1 exists since n is
  // at least 1 here, and each copy serves as the source of the next.
  for (int r = n; r < H; ++r) std::memcpy(jpeg_band_row_ptrs[r], jpeg_band_row_ptrs[r - 1], W * p);
}

// For pixels of one byte that need no colour conversion. It gives the exact -16384 for black,
// where the colour path's three truncated table parts add up to -16382.
void ycc_grey_to_block(McuRows rows) {
  if (use_vector) return grey_vector(rows);
  JpegBlock& y = jpeg_mcu_blocks[0];
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) y[8 * r + c] = s16((rows[r][c] - 128) * 128);
}

// Needs 8 x 8 pixels and fills blocks 0 to 2.
void ycc_rgb_to_ycc_h1v1(McuRows rows) { by_pixel_size<H1V1>(rows); }
// Needs 16 x 8 pixels and fills blocks 0 to 3, the last two being Cb and Cr.
void ycc_rgb_to_ycc_h2v1(McuRows rows) { by_pixel_size<H2V1>(rows); }
// Needs 16 x 16 pixels and fills blocks 0 to 5, with Cb in 4 and Cr in 5.
void ycc_rgb_to_ycc_h2v2(McuRows rows) { by_pixel_size<H2V2>(rows); }
// Needs 32 x 8 pixels; the block numbers are those of the 2 x 2 layout, but the luminance blocks
// lie in one row.
void ycc_rgb_to_ycc_h4v1(McuRows rows) { by_pixel_size<H4V1>(rows); }

// Entry point for one MCU; rows must give access to a full MCU of pixels at jpeg_scan's pixel
// size, since no valid count is passed.
void ycc_extract_mcu(McuRows rows, uint16_t coded_components) {
  const uint16_t luma_blocks = jpeg_scan.blocks[0];
  // One luminance block means grey or unsampled colour, told apart by the component count, so the
  // grey test comes first. Four blocks fit both 2 x 2 and 4 x 1 sampling, and the MCU height
  // decides between them. Other counts take the two-block layout.
  if (coded_components == 1 && luma_blocks == 1) ycc_grey_to_block(rows);
  else if (luma_blocks == 1) ycc_rgb_to_ycc_h1v1(rows);
  else if (luma_blocks == 4 && jpeg_scan.mcu_height == 16) ycc_rgb_to_ycc_h2v2(rows);
  else if (luma_blocks == 4) ycc_rgb_to_ycc_h4v1(rows);
  else ycc_rgb_to_ycc_h2v1(rows);
}
