// The vector forms of the transforms, written once over 16-bit lanes: each
// 128-bit half of a vector holds a row of one block, so a 256-bit vector
// transforms two blocks at once with the very operations of one. A product
// rounded with 0x4000 is pmulhrsw; the other rounding constants are built
// exactly from the high and low halves of the product. Only files built for
// the instruction set of their lanes include this; each keeps its own copy.
#pragma once
#include <immintrin.h>

#include <array>
#include <utility>

#include "codec/jpeg/codec_params.h"
#include "codec/jpeg/coding_tables.h"
#include "codec/jpeg/dct.h"

namespace {

// One block a vector.
struct Lanes128 {
  using V = __m128i;
  static constexpr int kBlocks = 1;
  static V add(V a, V b) { return _mm_add_epi16(a, b); }
  static V sub(V a, V b) { return _mm_sub_epi16(a, b); }
  static V adds(V a, V b) { return _mm_adds_epi16(a, b); }
  template <int N>
  static V srai(V a) {
    return _mm_srai_epi16(a, N);
  }
  template <int N>
  static V slli(V a) {
    return _mm_slli_epi16(a, N);
  }
  template <int N>
  static V srli(V a) {
    return _mm_srli_epi16(a, N);
  }
  static V srli32_16(V a) { return _mm_srli_epi32(a, 16); }
  static V packs32(V a, V b) { return _mm_packs_epi32(a, b); }
  static V mulhrs(V a, V b) { return _mm_mulhrs_epi16(a, b); }
  static V mulhi(V a, V b) { return _mm_mulhi_epi16(a, b); }
  static V mullo(V a, V b) { return _mm_mullo_epi16(a, b); }
  static V and_(V a, V b) { return _mm_and_si128(a, b); }
  static V or_(V a, V b) { return _mm_or_si128(a, b); }
  static V zero() { return _mm_setzero_si128(); }
  static V set1(int32_t v) { return _mm_set1_epi16(static_cast<int16_t>(v)); }
  static V lo16(V a, V b) { return _mm_unpacklo_epi16(a, b); }
  static V hi16(V a, V b) { return _mm_unpackhi_epi16(a, b); }
  static V lo32(V a, V b) { return _mm_unpacklo_epi32(a, b); }
  static V hi32(V a, V b) { return _mm_unpackhi_epi32(a, b); }
  static V lo64(V a, V b) { return _mm_unpacklo_epi64(a, b); }
  static V hi64(V a, V b) { return _mm_unpackhi_epi64(a, b); }
  static V shuffle(V a, const int8_t* mask16) {
    return _mm_shuffle_epi8(a, _mm_load_si128(reinterpret_cast<const __m128i*>(mask16)));
  }
  // Sixteen bytes at p[k] + offset of each block k.
  template <typename T>
  static V load(T* const* p, int offset) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p[0] + offset));
  }
  static void store(int16_t* const* p, int offset, V v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p[0] + offset), v);
  }
};

#ifdef __AVX2__
// Two blocks a vector, one in each half.
struct Lanes256 {
  using V = __m256i;
  static constexpr int kBlocks = 2;
  static V add(V a, V b) { return _mm256_add_epi16(a, b); }
  static V sub(V a, V b) { return _mm256_sub_epi16(a, b); }
  static V adds(V a, V b) { return _mm256_adds_epi16(a, b); }
  template <int N>
  static V srai(V a) {
    return _mm256_srai_epi16(a, N);
  }
  template <int N>
  static V slli(V a) {
    return _mm256_slli_epi16(a, N);
  }
  template <int N>
  static V srli(V a) {
    return _mm256_srli_epi16(a, N);
  }
  static V srli32_16(V a) { return _mm256_srli_epi32(a, 16); }
  static V packs32(V a, V b) { return _mm256_packs_epi32(a, b); }
  static V mulhrs(V a, V b) { return _mm256_mulhrs_epi16(a, b); }
  static V mulhi(V a, V b) { return _mm256_mulhi_epi16(a, b); }
  static V mullo(V a, V b) { return _mm256_mullo_epi16(a, b); }
  static V and_(V a, V b) { return _mm256_and_si256(a, b); }
  static V or_(V a, V b) { return _mm256_or_si256(a, b); }
  static V zero() { return _mm256_setzero_si256(); }
  static V set1(int32_t v) { return _mm256_set1_epi16(static_cast<int16_t>(v)); }
  static V lo16(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
  static V hi16(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
  static V lo32(V a, V b) { return _mm256_unpacklo_epi32(a, b); }
  static V hi32(V a, V b) { return _mm256_unpackhi_epi32(a, b); }
  static V lo64(V a, V b) { return _mm256_unpacklo_epi64(a, b); }
  static V hi64(V a, V b) { return _mm256_unpackhi_epi64(a, b); }
  static V shuffle(V a, const int8_t* mask16) {
    return _mm256_shuffle_epi8(a,
                               _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(mask16))));
  }
  template <typename T>
  static V load(T* const* p, int offset) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p[0] + offset));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p[1] + offset));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1);
  }
  static void store(int16_t* const* p, int offset, V v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p[0] + offset), _mm256_castsi256_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p[1] + offset), _mm256_extracti128_si256(v, 1));
  }
};
#endif

template <class L, int32_t K>
inline typename L::V round_q15_v(typename L::V x, typename L::V c) {
  if constexpr (K == 0x4000) {
    return L::mulhrs(x, c);
  } else {
    const auto hi = L::mulhi(x, c), lo = L::mullo(x, c);
    const auto whole = L::or_(L::template slli<1>(hi), L::template srli<15>(lo));
    const auto low15 = L::and_(lo, L::set1(0x7FFF));
    return L::add(whole, L::template srli<15>(L::add(low15, L::set1(K))));
  }
}

template <class L>
inline void transpose(typename L::V v[8]) {
  const auto a0 = L::lo16(v[0], v[1]), a1 = L::hi16(v[0], v[1]);
  const auto a2 = L::lo16(v[2], v[3]), a3 = L::hi16(v[2], v[3]);
  const auto a4 = L::lo16(v[4], v[5]), a5 = L::hi16(v[4], v[5]);
  const auto a6 = L::lo16(v[6], v[7]), a7 = L::hi16(v[6], v[7]);
  const auto b0 = L::lo32(a0, a2), b1 = L::hi32(a0, a2);
  const auto b2 = L::lo32(a1, a3), b3 = L::hi32(a1, a3);
  const auto b4 = L::lo32(a4, a6), b5 = L::hi32(a4, a6);
  const auto b6 = L::lo32(a5, a7), b7 = L::hi32(a5, a7);
  v[0] = L::lo64(b0, b4);
  v[1] = L::hi64(b0, b4);
  v[2] = L::lo64(b1, b5);
  v[3] = L::hi64(b1, b5);
  v[4] = L::lo64(b2, b6);
  v[5] = L::hi64(b2, b6);
  v[6] = L::lo64(b3, b7);
  v[7] = L::hi64(b3, b7);
}

// Reordering a block by a 64-entry index table (entry n: where coefficient
// n comes from), a row of eight a vector: row `row` takes from source vector
// `source` by one byte shuffle, or not at all (for the zigzag orders 28 of
// the 64 pairs, left out at compile time).
struct GatherMask {
  std::array<int8_t, 16> bytes;
  bool used;
};

template <const std::array<uint8_t, 64>& From>
constexpr GatherMask gather_mask(int row, int source) {
  GatherMask m{};
  for (int column = 0; column < 8; ++column) {
    const int k = From[8 * row + column];
    const bool here = k / 8 == source;
    m.bytes[2 * column] = static_cast<int8_t>(here ? 2 * (k % 8) : -1);
    m.bytes[2 * column + 1] = static_cast<int8_t>(here ? 2 * (k % 8) + 1 : -1);
    m.used = m.used || here;
  }
  return m;
}

template <class L, const std::array<uint8_t, 64>& From, int Row, int Source>
inline typename L::V gather_part(const typename L::V in[8]) {
  constexpr GatherMask m = gather_mask<From>(Row, Source);
  if constexpr (!m.used) {
    return L::zero();
  } else {
    alignas(16) static constexpr std::array<int8_t, 16> bytes = m.bytes;
    return L::shuffle(in[Source], bytes.data());
  }
}

template <class L, const std::array<uint8_t, 64>& From, int Row, int... Source>
inline typename L::V gather_row(const typename L::V in[8], std::integer_sequence<int, Source...>) {
  auto row = L::zero();
  ((row = L::or_(row, gather_part<L, From, Row, Source>(in))), ...);
  return row;
}

template <class L, const std::array<uint8_t, 64>& From, int... Row>
inline void gather_rows(const typename L::V in[8], typename L::V out[8], std::integer_sequence<int, Row...>) {
  ((out[Row] = gather_row<L, From, Row>(in, std::make_integer_sequence<int, 8>{})), ...);
}

template <class L, const std::array<uint8_t, 64>& From>
inline void reorder(const typename L::V in[8], typename L::V out[8]) {
  gather_rows<L, From>(in, out, std::make_integer_sequence<int, 8>{});
}

// F over eight vectors x0..x7, one transform per lane.
template <class L, int32_t K1, int32_t K2>
inline void forward_v(typename L::V v[8]) {
  const auto c4 = L::set1(DCT_C4), c6 = L::set1(DCT_C6), c2 = L::set1(DCT_C2);
  const auto s07 = L::add(v[0], v[7]), d07 = L::sub(v[0], v[7]);
  const auto s16 = L::add(v[1], v[6]), d16 = L::sub(v[1], v[6]);
  const auto s25 = L::add(v[2], v[5]), d25 = L::sub(v[2], v[5]);
  const auto s34 = L::add(v[3], v[4]), d34 = L::sub(v[3], v[4]);
  const auto e0 = L::add(s07, s34), e3 = L::sub(s07, s34);
  const auto e1 = L::add(s16, s25), e2 = L::sub(s16, s25);
  const auto h = L::template srai<1>(L::sub(d16, d25)), u = L::template srai<1>(L::sub(d07, d34));
  const auto r1 = round_q15_v<L, K1>(d25, c4), r2 = round_q15_v<L, K1>(d34, c4);
  const auto a = L::sub(u, r1), b = L::add(u, r1);
  const auto c = L::sub(h, r2), d = L::add(h, r2);
  v[0] = L::add(e0, e1);
  v[4] = L::sub(e0, e1);
  auto r = round_q15_v<L, K2>(e2, c4), w = L::template srai<1>(L::sub(e3, e2));
  v[2] = L::add(w, r);
  v[6] = L::sub(w, r);
  r = round_q15_v<L, K2>(c, c6);
  w = L::template srai<1>(L::sub(a, c));
  v[3] = L::add(w, r);
  v[5] = L::sub(w, r);
  r = round_q15_v<L, K2>(d, c2);
  w = L::template srai<1>(L::sub(b, d));
  v[1] = L::add(w, r);
  v[7] = L::sub(w, r);
}

template <class L>
inline typename L::V rotate_v(typename L::V d, typename L::V c) {
  return L::mulhrs(L::add(d, d), c);
}

template <class L>
inline void inverse_v(typename L::V v[8]) {
  const auto c4 = L::set1(DCT_C4), c6 = L::set1(DCT_C6), c2 = L::set1(DCT_C2);
  const auto a0 = L::add(v[0], v[4]), a4 = L::sub(v[0], v[4]);
  const auto a1 = L::add(v[1], v[7]), a7 = rotate_v<L>(L::sub(v[1], v[7]), c2);
  const auto a2 = L::add(v[2], v[6]), a6 = rotate_v<L>(L::sub(v[2], v[6]), c4);
  const auto a3 = L::add(v[3], v[5]), a5 = rotate_v<L>(L::sub(v[3], v[5]), c6);
  const auto b0 = L::add(a0, a2), b2 = L::sub(a0, a2), c = L::sub(a6, a2);
  const auto b4 = L::add(a4, c), b6 = L::sub(a4, c);
  const auto d1 = L::sub(a7, a1), d3 = L::sub(a5, a3);
  const auto b7 = L::add(d1, d3), b5 = rotate_v<L>(L::sub(d1, d3), c4);
  const auto b1 = L::add(a1, a3), b3 = rotate_v<L>(L::sub(a1, a3), c4);
  const auto e = L::sub(b5, b1), f = L::sub(b3, b7);
  v[0] = L::add(b0, b1);
  v[7] = L::sub(b0, b1);
  v[3] = L::add(b2, e);
  v[4] = L::sub(b2, e);
  v[1] = L::add(b4, b7);
  v[6] = L::sub(b4, b7);
  v[2] = L::add(b6, f);
  v[5] = L::sub(b6, f);
}

// Forward transform and quantisation of L::kBlocks blocks, each with its table.
template <class L>
inline void forward_quantize_lanes(int16_t* const* blocks, const QuantEncodeTable* const* tables) {
  typename L::V v[8];
  for (int r = 0; r < 8; ++r) v[r] = L::template srai<5>(L::load(blocks, 8 * r));
  transpose<L>(v);
  forward_v<L, 0x400, 0x800>(v);
  transpose<L>(v);
  forward_v<L, 0x2000, 0x4000>(v);
  // Below the threshold the rounded product is 0 as well, so every
  // coefficient can take the product: the multipliers are the entries' high halves.
  const QuantEncodeEntry* entries[L::kBlocks];
  for (int k = 0; k < L::kBlocks; ++k) entries[k] = tables[k]->data();
  for (int u = 0; u < 8; ++u) {
    const auto lo = L::srli32_16(L::load(entries, 8 * u)), hi = L::srli32_16(L::load(entries, 8 * u + 4));
    v[u] = L::mulhrs(v[u], L::packs32(lo, hi));
  }
  typename L::V zigzag[8];
  reorder<L, jpeg_zigzag>(v, zigzag);
  for (int j = 0; j < 8; ++j) L::store(blocks, 8 * j, zigzag[j]);
}

// Dequantisation and inverse transform of L::kBlocks blocks, each with its table.
template <class L>
inline void dequantize_inverse_lanes(int16_t* const* blocks, const QuantDecodeTable* const* tables) {
  typename L::V v[8], in[8];
  for (int j = 0; j < 8; ++j) in[j] = L::load(blocks, 8 * j);
  reorder<L, jpeg_zigzag_position>(in, v);
  const uint16_t* power[L::kBlocks];
  const uint16_t* multiplier[L::kBlocks];
  for (int k = 0; k < L::kBlocks; ++k) {
    power[k] = tables[k]->power.data();
    multiplier[k] = tables[k]->multiplier.data();
  }
  // c << shift in 16 bits is the low half of c times 2^shift.
  for (int u = 0; u < 8; ++u) v[u] = L::mulhrs(L::mullo(v[u], L::load(power, 8 * u)), L::load(multiplier, 8 * u));
  inverse_v<L>(v);
  transpose<L>(v);
  inverse_v<L>(v);
  transpose<L>(v);
  for (int r = 0; r < 8; ++r) {
    // 8 x y with saturation: exactly 32767 above 4095 and -32768 below -4096.
    auto y = L::adds(v[r], v[r]);
    y = L::adds(y, y);
    y = L::adds(y, y);
    L::store(blocks, 8 * r, y);
  }
}

}  // namespace
