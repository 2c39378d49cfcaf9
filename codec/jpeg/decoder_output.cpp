/*
 * Turns the transformed blocks of one MCU, held in the shared jpeg_mcu_blocks, into pixels of one
 * to four bytes. ycc_convert_mcu picks a layout, by_pixel_size turns the run's pixel size into a
 * template argument, and convert walks the pixels, taking the scalar path or, for three bytes, the
 * AVX2 one. Both paths must give the same bytes, so a change to the arithmetic of one belongs in
 * the other and in the tables. jpeg_scan, decode_target and the blocks have to be set before a
 * call.
 */
#include "codec/jpeg/decoder_output.h"

#include <immintrin.h>

#include <bit>
#include <cstring>

#include "codec/jpeg/decode_target.h"

namespace {

// trunc(offset + c x 32 x i) from the exact binary value of c = m x 2^e:
// the sum is a fraction over 2^-(e + 5), held exactly in 64 bits, and
// integer division truncates toward zero.
constexpr int16_t exact_part(double c, int offset, int i) {
  // Splits the double into its 52 stored mantissa bits plus the implied leading one, so c must be
  // a normal number. For c = 1.77, offset 64 and i = -10 the exact sum is -502.4 and the result
  // -502, where a floor would give -503.
  const auto bits = std::bit_cast<uint64_t>(c);
  const auto m = static_cast<int64_t>((bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52));
  const int shift = 1075 - static_cast<int>((bits >> 52) & 0x7FF) - 5;
  const int64_t one = int64_t{1} << shift;
  return static_cast<int16_t>((offset * one + (bits >> 63 != 0 ? -m : m) * i) / one);
}

// Entry 1023 belongs to i = -1 and entry 512 to i = -512: negative indexes sit in the upper half,
// where table_index finds them by masking.
constexpr YccToRgbTable make_table(double first_scale, int first_offset, double second_scale, int second_offset) {
  YccToRgbTable t{};
  for (int index = 0; index < 1024; ++index) {
    const int i = index < 512 ? index : index - 1024;
    t[index] = {exact_part(first_scale, first_offset, i), exact_part(second_scale, second_offset, i)};
  }
  return t;
}

// The ten high bits of the sample, sign included: c = -64 gives 1023, the entry of i = -1.
inline uint16_t table_index(int16_t c) { return (static_cast<uint16_t>(c) >> 6) & 1023; }

// K of the conversion: floor(y / 2) + 16384.
inline int32_t luma(int16_t y) { return (static_cast<uint16_t>(y) >> 1) ^ 0x4000; }

struct Chroma {
  int32_t b, g, r;
};

// Green takes a share from both samples, so its two table parts are added here; blue depends on cb
// alone and red on cr alone.
inline Chroma chroma(int16_t cb, int16_t cr) {
  const YccToRgbEntry& u = ycc_to_rgb_tables[0][table_index(cb)];
  const YccToRgbEntry& v = ycc_to_rgb_tables[1][table_index(cr)];
  return {u.first, u.second + v.first, v.second};
}

enum class Order { bgr, rgb };

// Writes one pixel of p bytes and returns the next destination.
template <int Bytes, Order O>
inline uint8_t* put(uint8_t* d, int32_t k, const Chroma& c) {
  // Two-byte pixels are 5-5-5 with blue lowest and the low byte first: pure red is 0x7C00, stored
  // as 00 7C. Four-byte pixels get three bytes written and the fourth left as it was, though the
  // pointer moves past it.
  const uint8_t b = ycc_saturate(k + c.b), g = ycc_saturate(k + c.g), r = ycc_saturate(k + c.r);
  if constexpr (Bytes == 1) {
    d[0] = ycc_saturate(k);
  } else if constexpr (Bytes == 2) {
    const uint16_t w = static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
    d[0] = static_cast<uint8_t>(w);
    d[1] = static_cast<uint8_t>(w >> 8);
  } else if constexpr (O == Order::rgb) {
    d[0] = r, d[1] = g, d[2] = b;
  } else {
    d[0] = b, d[1] = g, d[2] = r;
  }
  return d + Bytes;
}

// Chroma blocks and the luminance block of pixel (r, x) by layout.
struct H1V1 {
  static constexpr int width = 8, height = 8, cb = 1, cr = 2;
  static int luma_block(int, int) { return 0; }
  static int chroma_index(int r, int x) { return 8 * r + x; }
};
struct H2V1 {
  static constexpr int width = 16, height = 8, cb = 2, cr = 3;
  static int luma_block(int, int x) { return x / 8; }
  static int chroma_index(int r, int x) { return 8 * r + x / 2; }
};
// Pixel (5, 11) takes its luminance from block 1, row 5, column 3, and its chroma from index 8 * 2
// + 5 = 21.
struct H2V2 {
  static constexpr int width = 16, height = 16, cb = 4, cr = 5;
  static int luma_block(int r, int x) { return (r / 8) * 2 + x / 8; }
  static int chroma_index(int r, int x) { return 8 * (r / 2) + x / 2; }
};
struct H4V1 {
  static constexpr int width = 32, height = 8, cb = 4, cr = 5;
  static int luma_block(int, int x) { return x / 8; }
  static int chroma_index(int r, int x) { return 8 * r + x / 4; }
};

// AVX2 form of the 3-byte converters, byte for byte the scalar result. The
// table entries are truncated products; each column equals trunc((m i + o) /
// 2^s) for the chroma index i = c >> 6, which a test checks entry by entry.
#define YCC_AVX2 __attribute__((target("avx2")))

bool use_vector = __builtin_cpu_supports("avx2");

template <int32_t M, int32_t O, int S>
YCC_AVX2 inline __m256i chroma_part(__m256i i) {
  // Shifting the magnitude and restoring the sign truncates toward zero as the tables do. With M =
  // -374499, O = 0, S = 14 and i = 2 this gives -45; an arithmetic shift of the negative product
  // would give -46.
  const __m256i x = _mm256_add_epi32(_mm256_mullo_epi32(i, _mm256_set1_epi32(M)), _mm256_set1_epi32(O));
  return _mm256_sign_epi32(_mm256_srli_epi32(_mm256_abs_epi32(x), S), x);
}

// Chroma indexes of eight pixels whose samples repeat Repeat times each.
template <int Repeat>
YCC_AVX2 inline __m256i chroma_indexes(const int16_t* c) {
  __m128i v;
  if constexpr (Repeat == 1) {
    v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
  } else if constexpr (Repeat == 2) {
    v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(c));
    v = _mm_unpacklo_epi16(v, v);
  } else {
    // Loads two samples and no more; the two unpacks then give four copies of c[0] followed by
    // four of c[1].
    v = _mm_cvtsi32_si128(static_cast<int>(static_cast<uint16_t>(c[0]) | uint32_t{static_cast<uint16_t>(c[1])} << 16));
    v = _mm_unpacklo_epi16(v, v);
    v = _mm_unpacklo_epi32(v, v);
  }
  return _mm256_cvtepi16_epi32(_mm_srai_epi16(v, 6));
}

// Leaves the value unclamped; put8 clamps when it packs.
YCC_AVX2 inline __m256i channel_value(__m256i k, __m256i c) { return _mm256_srai_epi32(_mm256_add_epi32(k, c), 7); }

// Eight pixels of three bytes from eight luma values and their chroma samples.
template <int Repeat, Order O>
YCC_AVX2 inline void put8(uint8_t* d, const int16_t* y, const int16_t* cb, const int16_t* cr) {
  const __m256i luma_v = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y)));
  // Adding 0x4000 to the signed half equals the XOR in luma: y = -32768 gives 0 and y = 0 gives
  // 16384, mid-grey after the shift by 7.
  const __m256i k = _mm256_add_epi32(_mm256_srai_epi32(luma_v, 1), _mm256_set1_epi32(0x4000));
  const __m256i u = chroma_indexes<Repeat>(cb), v = chroma_indexes<Repeat>(cr);
  const __m256i blue = chroma_part<463995, 524288, 13>(u), red = chroma_part<1470103, 2097152, 15>(v);
  const __m256i green = _mm256_add_epi32(chroma_part<-5631, 32768, 9>(u), chroma_part<-374499, 0, 14>(v));
  const __m256i first = channel_value(k, O == Order::rgb ? red : blue);
  const __m256i third = channel_value(k, O == Order::rgb ? blue : red);
  // Per 128-bit half: four pixels as first x4, green x4, third x4 bytes, then
  // interleaved; the saturating packs are the 0..255 clamp.
  const __m256i words_a = _mm256_packs_epi32(first, channel_value(k, green)),
                words_b = _mm256_packs_epi32(third, third);
  const __m256i planar = _mm256_packus_epi16(words_a, words_b);
  const __m256i order = _mm256_setr_epi8(0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11, -1, -1, -1, -1,  //
                                         0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11, -1, -1, -1, -1);
  // The shuffle leaves 12 pixel bytes and 4 zeros in each half. The permutation closes the gap, so
  // the 24 pixel bytes lie together with the zeros behind them.
  const __m256i packed =
      _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(planar, order), _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
  // Stores 16 and then 8 bytes, exactly eight pixels, so nothing past the MCU's right edge is
  // overwritten.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(packed));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 16), _mm256_extracti128_si256(packed, 1));
}

template <class L, Order O>
YCC_AVX2 void convert_vector(McuOutRows rows) {
  // The widths 8, 16 and 32 give 1, 2 and 4 pixels per chroma sample, the Repeat values that
  // chroma_indexes handles.
  constexpr int repeat = L::width / 8;  // horizontal chroma subsampling
  const JpegBlock &cb = jpeg_mcu_blocks[L::cb], &cr = jpeg_mcu_blocks[L::cr];
  for (int r = 0; r < L::height; ++r) {
    for (int x0 = 0; x0 < L::width; x0 += 8) {
      const int i = L::chroma_index(r, x0);
      const int16_t* y = &jpeg_mcu_blocks[L::luma_block(r, x0)][8 * (r % 8)];
      put8<repeat, O>(rows[r] + 3 * x0, y, &cb[i], &cr[i]);
    }
  }
}

template <class L, int Bytes, Order O>
void convert(McuOutRows rows) {
  if constexpr (Bytes == 3) {
    if (use_vector) return convert_vector<L, O>(rows);
  }
  const JpegBlock &cb = jpeg_mcu_blocks[L::cb], &cr = jpeg_mcu_blocks[L::cr];
  for (int r = 0; r < L::height; ++r) {
    uint8_t* d = rows[r];
    for (int x = 0; x < L::width; ++x) {
      const int i = L::chroma_index(r, x);
      const int16_t y = jpeg_mcu_blocks[L::luma_block(r, x)][8 * (r % 8) + x % 8];
      d = put<Bytes, O>(d, luma(y), chroma(cb[i], cr[i]));
    }
  }
}

template <class L, Order O>
void by_pixel_size(McuOutRows rows) {
  // Any size other than 1, 2 or 3 is handled as four bytes.
  switch (jpeg_scan.bytes_per_pixel) {
    case 1: return convert<L, 1, O>(rows);
    case 2: return convert<L, 2, O>(rows);
    case 3: return convert<L, 3, O>(rows);
    default: return convert<L, 4, O>(rows);
  }
}

template <class L>
void by_order(McuOutRows rows) {
  if (ycc_output_rgb()) by_pixel_size<L, Order::rgb>(rows);
  else by_pixel_size<L, Order::bgr>(rows);
}

template <int Bytes>
void grey(McuOutRows rows) {
  const JpegBlock& y = jpeg_mcu_blocks[0];
  // With zero chroma the three channels are equal, so the byte order makes no difference and
  // Order::bgr serves both.
  constexpr Chroma none{0, 0, 0};
  for (int r = 0; r < 8; ++r) {
    uint8_t* d = rows[r];
    for (int x = 0; x < 8; ++x) {
      const int32_t k = luma(y[8 * r + x]);
      if constexpr (Bytes == 1) *d++ = ycc_saturate(k);
      else d = put<Bytes, Order::bgr>(d, k, none);
    }
  }
}

}  // namespace

// The 64 is half of the final division by 128, for rounding. Green is the sum of two parts, so
// just its Cb part carries the 64; in both it would count twice.
constexpr std::array<YccToRgbTable, 2> ycc_to_rgb_tables = {make_table(1.77, 64, -0.3437, 64),
                                                            make_table(-0.7143, 0, 1.402, 64)};

bool ycc_set_vector_conversion(bool on) {
  const bool was = use_vector;
  // Without AVX2 the request to switch on is ignored, so the vector code is not reached on such a
  // processor.
  use_vector = on && __builtin_cpu_supports("avx2");
  return was;
}

bool ycc_output_rgb() { return decode_target.rgb; }

void ycc_convert_grey(McuOutRows rows) {
  switch (jpeg_scan.bytes_per_pixel) {
    case 1: return grey<1>(rows);
    case 2: return grey<2>(rows);
    case 3: return grey<3>(rows);
    default: return grey<4>(rows);
  }
}

void ycc_convert_h1v1(McuOutRows rows) { by_order<H1V1>(rows); }
void ycc_convert_h2v1(McuOutRows rows) { by_order<H2V1>(rows); }
void ycc_convert_h2v2_bgr(McuOutRows rows) { by_pixel_size<H2V2, Order::bgr>(rows); }
void ycc_convert_h2v2_rgb(McuOutRows rows) { by_pixel_size<H2V2, Order::rgb>(rows); }
void ycc_convert_h4v1_bgr(McuOutRows rows) { by_pixel_size<H4V1, Order::bgr>(rows); }
void ycc_convert_h4v1_rgb(McuOutRows rows) { by_pixel_size<H4V1, Order::rgb>(rows); }

void ycc_convert_mcu(McuOutRows rows, uint16_t coded_components) {
  const uint16_t luma_blocks = jpeg_scan.blocks[0];
  const bool rgb = ycc_output_rgb();
  // The order of the tests matters: a height of 16 marks 2 x 2 sampling, then a width of 32 marks
  // 4 x 1, and what is left is told apart by its luminance blocks.
  if (coded_components == 1 && luma_blocks == 1) ycc_convert_grey(rows);
  else if (jpeg_scan.mcu_height == 16) rgb ? ycc_convert_h2v2_rgb(rows) : ycc_convert_h2v2_bgr(rows);
  else if (jpeg_scan.mcu_width == 32) rgb ? ycc_convert_h4v1_rgb(rows) : ycc_convert_h4v1_bgr(rows);
  else if (luma_blocks == 1) ycc_convert_h1v1(rows);
  else ycc_convert_h2v1(rows);
}

void ycc_copy_strip_to_lines(McuOutRows rows, const StripRect& rect) {
  // The corners are inclusive, so x0 = 3 and x1 = 10 with 3-byte pixels copy 24 bytes from offset
  // 9. An inverted rectangle copies nothing.
  if (rect.x1 < rect.x0 || rect.y0 > rect.y1) return;
  const uint16_t p = jpeg_scan.bytes_per_pixel;
  const size_t n = size_t{uint16_t(rect.x1 - rect.x0 + 1)} * p;
  for (uint16_t r = 0; r <= rect.y1 - rect.y0; ++r)
    std::memcpy(rows[r], jpeg_band_row_ptrs[rect.y0 + r] + size_t{rect.x0} * p, n);
}
